// The framework's shell as a game other than the ball game uses it: its own theme,
// its own rows on the pause panel, its own controls for the keyboard to reach.
#include "framework_util/UtilTestSupport.h"

#include "engine/core/World.h"
#include "engine/loop/Application.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "framework/ui/Focusable.h"
#include "framework/ui/PauseMenu.h"
#include "framework/ui/ScreenFade.h"
#include "framework/ui/Shell.h"
#include "framework/ui/Spinner.h"
#include "framework/ui/Theme.h"
#include "framework/ui/UiKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Kestrune::UiKit {
namespace {

using namespace Engine;

/// A host in an environment of its own, so that each test starts from the default theme.
struct ShellTest : ::testing::Test {
    HostContext environment;
    HostContext::Bind bind{environment};
    std::unique_ptr<Tests::TestHost> host = std::make_unique<Tests::TestHost>();

    void Frames(int n) { host->Frames(n); }
    void Press(KeyCode key) {
        Input::FeedKey(key, true);
        Input::FeedKey(key, false);
        Frames(1);
    }
    /// The one control whose focus ring is on, or "" for none.
    static std::string Focused() {
        std::string name;
        for (Focusable* f : Focusable::All())
            if (f->ring->enabled()) name += (name.empty() ? "" : "+") + f->gameObject()->name;
        return name;
    }
    static GameObject* Panel() { return PauseMenu::instance->gameObject()->Find("PausePanel"); }
    static Button* Row(const char* name) { return Panel()->Find(name)->GetComponent<Button>(); }
};

bool SameColour(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST_F(ShellTest, APanelIsMadeOfTheGamesRowsInTheGamesTheme) {
    Theme theme;
    theme.card = Color::Hex(0x102030);
    theme.veil = Color::Hex(0x302010);
    theme.primary.color = Color::Hex(0x00AA00);
    theme.normal.color = Color::Hex(0x0000AA);
    theme.minor.color = Color::Hex(0x777777);
    theme.text = Color::Hex(0xEEDDCC);
    int sounds = 0;
    theme.pressSound = [&sounds] { ++sounds; };
    Theme::Set(theme);

    bool laps = false;
    int restarts = 0, quits = 0;
    PausePanel panel;
    panel.title = "HOLD ON";
    PauseRow lapsRow = PauseRow::Switch(
        "LapsButton", "LAPS", [&laps] { return laps; }, [&laps] { laps = !laps; });
    lapsRow.key = KeyCode::L;
    PauseRow restart{"RestartButton", [] { return std::string("RESTART"); }, [&restarts] { ++restarts; }};
    panel.rows = {PauseRow::Resume(), lapsRow, restart, PauseRow::Quit([&quits] { ++quits; })};
    BuildShell(panel);

    Press(KeyCode::Escape);
    ASSERT_TRUE(Application::isPaused());
    ASSERT_TRUE(Panel()->activeInHierarchy());
    EXPECT_EQ(Panel()->Find("Card")->Find("Title")->GetComponent<Text>()->text(), "HOLD ON");
    EXPECT_TRUE(SameColour(Panel()->Find("Card")->GetComponent<Image>()->color(), theme.card));
    const std::vector<std::pair<const char*, const char*>> rows = {{"ResumeButton", "RESUME"},
                                                                   {"LapsButton", "LAPS: OFF"},
                                                                   {"RestartButton", "RESTART"},
                                                                   {"QuitButton", "QUIT GAME"}};
    const std::vector<Color> colours = {theme.primary.color, theme.normal.color, theme.normal.color, theme.minor.color};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Button* b = Row(rows[i].first);
        EXPECT_EQ(LabelOf(b)->text(), rows[i].second);
        EXPECT_TRUE(SameColour(LabelOf(b)->color(), theme.text)) << rows[i].first;
        EXPECT_TRUE(SameColour(b->gameObject()->GetComponent<Image>()->color(), colours[i])) << rows[i].first;
    }

    // The keyboard goes through them in the list's order, and a press is the row's.
    EXPECT_EQ(Focused(), "ResumeButton");
    Press(KeyCode::Tab);
    Press(KeyCode::Space);
    EXPECT_TRUE(laps);
    EXPECT_EQ(LabelOf(Row("LapsButton"))->text(), "LAPS: ON") << "the label follows the setting";
    Press(KeyCode::Down);
    Press(KeyCode::Return);
    EXPECT_EQ(restarts, 1);
    Press(KeyCode::Down);
    EXPECT_EQ(Focused(), "QuitButton");
    Press(KeyCode::Space);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(Application::quitRequested()) << "the game's quit, not the application's";
    EXPECT_EQ(sounds, 3) << "every press is heard in the theme's sound";

    // The fade runs on real time, also over a paused game, in the theme's veil.
    ScreenFade::Out(0.2f, "NEXT");
    Frames(13);
    EXPECT_FLOAT_EQ(ScreenFade::Alpha(), 1.f);
    EXPECT_TRUE(SameColour(ScreenFade::instance->veil->color(), theme.veil));

    // A row's key presses it while playing too.
    Press(KeyCode::Escape);
    ASSERT_FALSE(Application::isPaused());
    Press(KeyCode::L);
    EXPECT_FALSE(laps);
    EXPECT_EQ(LabelOf(Row("LapsButton"))->text(), "LAPS: OFF");
}

// However many rows a game lists, they stand top to bottom on the card, under its
// title and over its keys.
TEST_F(ShellTest, TheCardHoldsAnyNumberOfRows) {
    struct Case {
        int normalRows;
        bool keys;
    };
    for (const Case c : {Case{0, false}, Case{0, true}, Case{3, true}, Case{6, false}}) {
        SCOPED_TRACE(std::to_string(c.normalRows) + (c.keys ? " rows, keys" : " rows"));
        PausePanel panel;
        for (int i = 0; i < c.normalRows; ++i)
            panel.rows.insert(panel.rows.end() - 1, PauseRow::Switch("Row" + std::to_string(i), "ROW", {}, {}));
        if (c.keys) panel.keys = PausePanel::kShellKeys;
        GameObject* shell = BuildShell(panel);
        const Rect card = RectTransform::Of(Panel()->Find("Card"))->rect();
        float above = card.yMax() - 175.f; // the title's foot
        for (GameObject* child : Panel()->children()) {
            if (!child->GetComponent<Button>()) continue;
            const Rect row = RectTransform::Of(child)->rect();
            EXPECT_LE(row.yMax(), above) << child->name;
            EXPECT_LE(std::abs(row.center().x - card.center().x), 0.01f);
            EXPECT_LE(row.width, card.width);
            above = row.yMin();
        }
        const float floor = card.yMin() + (c.keys ? 130.f : 0.f); // the keys' top
        EXPECT_GE(above, floor) << "the last row is on the card" << (c.keys ? ", over the keys" : "");
        Destroy(shell);
        Frames(1);
    }
}

// A control the game adds is reached like the panel's, on the topmost screen that
// has one: the pause panel takes the keys while it shows, the game's screen gets
// them back after.
TEST_F(ShellTest, TheKeyboardReachesTheGamesControlsAndThePanelOverThem) {
    BuildShell();
    GameObject* canvas = CreateGameObject("Hud");
    canvas->AddComponent<Canvas>();
    int plays = 0;
    Button* play = MakeButton(canvas, "PlayButton", "PLAY", {0.5f, 0.5f}, {400.f, 120.f}, {}, Color::White(), 50, 1);
    play->onClick.AddListener([&plays] { ++plays; });
    // Not one of the kit's: the game's own button, made reachable.
    Button* shop =
        Ui::AddButton(canvas, "ShopButton", "SHOP", {0.5f, 0.5f}, {400.f, 120.f}, {0.f, -200.f}, Color::White());
    Focusable::Add(shop, 0);
    Frames(1);

    Press(KeyCode::Tab);
    EXPECT_EQ(Focused(), "ShopButton") << "the lower order first";
    Press(KeyCode::Tab);
    EXPECT_EQ(Focused(), "PlayButton");
    Press(KeyCode::Space);
    EXPECT_EQ(plays, 1);

    Press(KeyCode::Escape);
    ASSERT_TRUE(Application::isPaused());
    EXPECT_EQ(Focused(), "ResumeButton") << "the panel is over the game's screen";
    Press(KeyCode::Space);
    EXPECT_FALSE(Application::isPaused());
    EXPECT_EQ(plays, 1) << "the press was the panel's";
    Frames(1); // the panel goes in the frame after the press
    EXPECT_EQ(Focused(), "ShopButton");

    play->gameObject()->SetActive(false);
    Press(KeyCode::Tab);
    EXPECT_EQ(Focused(), "ShopButton") << "a hidden control is not reached";
}

// The fade only shows: a press on its spinner's dots still reaches what is under them.
TEST(ShellFade, APressGoesThroughTheFadeAndItsSpinner) {
    HostContext environment;
    HostContext::Bind bind(environment);
    Tests::TestHost test(true); // a renderer: presses by screen position
    BuildShell();
    GameObject* canvas = CreateGameObject("Hud");
    canvas->AddComponent<Canvas>();
    int presses = 0;
    MakeButton(canvas, "Under", "", {0.5f, 0.5f}, {700.f, 700.f}, {}, Color::White())->onClick.AddListener([&presses] {
        ++presses;
    });
    ScreenFade::Out(0.01f, "NEXT");
    test.Frames(2);
    ASSERT_TRUE(ScreenFade::instance->spinner->gameObject()->activeInHierarchy());
    const auto dot = RectTransform::Of(ScreenFade::instance->spinner->dots[0]->gameObject())->ScreenCenter();
    ASSERT_TRUE(dot.has_value());
    Input::FeedDown(*dot);
    test.Frames(1);
    Input::FeedUp(*dot);
    test.Frames(1);
    EXPECT_EQ(presses, 1);
}

} // namespace
} // namespace Kestrune::UiKit
