/*
 * Describes the game to the framework as a GameSetup filled with callbacks, and builds its two
 * scenes from code. The callbacks share one DodgeState, created by newState and owned by the app:
 * flags write it, the pause panel changes it, the game scene plays on it and Counters reports it.
 * They hold it by reference, so it has to outlive the scenes and the panel. The loading scene
 * carries the framework's App and Loader objects, and the game scene wires the Dodge controller to
 * its state and texts.
 */
#include "DodgeSetup.h"

#include "SpeedRow.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuilder.h"
#include "framework/core/App.h"
#include "framework/core/AppState.h"
#include "framework/core/CommandLine.h"
#include "framework/core/GameEvents.h"
#include "framework/core/Loader.h"
#include "framework/statics/Tables.h"
#include "framework/ui/PauseMenu.h"
#include "framework/ui/Shell.h"
#include "framework/ui/Theme.h"
#include "framework/ui/UiKit.h"

namespace Dodge {

using namespace Kestrune;
using namespace Kestrune::Engine;

namespace {

constexpr Color kText = Color::Hex(0xF4F6FF);
constexpr Color kBackground = Color::Hex(0x1B1230);

// The framework's screens (the pause panel, the fade, the focus ring) in the game's colours.
UiKit::Theme Theme() {
    // Starts from the framework's default theme, so whatever is not set here keeps its default.
    // The focus and accent colours repeat those of the player's square and the blocks in
    // Dodge.cpp; change them together.
    UiKit::Theme theme;
    theme.text = kText;
    theme.veil = kBackground;
    theme.card = Color::Hex(0x2C1F4A);
    theme.focus = Color::Hex(0x5EE6A8);
    theme.accent = Color::Hex(0xFF5A6E);
    theme.primary.color = Color::Hex(0x2FA877);
    theme.normal.color = Color::Hex(0x5B4596);
    theme.minor.color = Color::Hex(0x4A4060);
    return theme;
}

// The framework's RESUME and QUIT GAME, with the game's own row between them: the
// lives of the next run, 1 to 5.
UiKit::PausePanel Panel(DodgeState& s, bool listKeys) {
    UiKit::PausePanel panel;
    // Each press steps 3, 4, 5 and then back to 1; a higher value from --lives, such as 9, also
    // goes to 1. Only startLives changes, so the run in progress keeps its lives until EndRun
    // copies the new number.
    UiKit::PauseRow lives{"LivesButton", [&s] { return "LIVES: " + std::to_string(s.startLives); },
                          [&s] { s.startLives = s.startLives >= 5 ? 1 : s.startLives + 1; }};
    // Position 1 is right after the first default row, so the panel must come with at least one
    // row of its own.
    panel.rows.insert(panel.rows.begin() + 1, lives);
    if (listKeys)
        panel.keys = "Left/Right or A/D: lane  \xC2\xB7  Esc/P: pause\nSpace/Enter: press  \xC2\xB7  F11: full screen";
    return panel;
}

void MakeCamera() {
    GameObject* o = CreateGameObject("Main Camera");
    o->tag = "MainCamera";
    auto* camera = o->AddComponent<Camera>();
    // Half the visible height, so 19.2 units in all and 10.8 across at 1080 x 1920. The outer
    // lanes at -4 and 4, with squares reaching 4.6, fit within the 5.4 on each side.
    camera->SetOrthographicSize(9.6f);
    camera->SetBackgroundColor(kBackground);
}

void BuildLoading() {
    MakeCamera();
    CreateGameObject("App")->AddComponent<Core::App>();
    CreateGameObject("Loader")->AddComponent<Core::Loader>()->minSeconds = 0.5f;
    GameObject* canvas = CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    Ui::AddText(Ui::Node("Title", canvas, {0.5f, 0.5f}, {1000.f, 200.f}, {0.f, 100.f}), "DODGE", 150, kText,
                TextAnchor::MiddleCenter, true);
}

void BuildGame(DodgeState& state) {
    MakeCamera();
    GameObject* canvas = CreateGameObject("Hud");
    canvas->AddComponent<Canvas>();
    auto* game = CreateGameObject("Dodge")->AddComponent<Dodge>();
    // Start uses the state without a null check, so it is set as soon as the component exists.
    game->state = &state;
    // Both texts begin empty; Dodge::Show fills them at Start and after each change.
    game->scoreText = Ui::AddText(Ui::Node("Score", canvas, {0.3f, 1.f}, {640.f, 110.f}, {0.f, -80.f}), "", 56, kText,
                                  TextAnchor::MiddleCenter, true);
    game->bestText = Ui::AddText(Ui::Node("Best", canvas, {0.8f, 1.f}, {400.f, 110.f}, {0.f, -80.f}), "", 56, kText,
                                 TextAnchor::MiddleCenter, true);
    // For a finger: the keys have Escape and P.
    UiKit::MakeButton(canvas, "PauseButton", "II", {1.f, 1.f}, {110.f, 110.f}, {-90.f, -210.f}, Color::Hex(0x5B4596),
                      52)
        ->onClick.AddListener([] { UiKit::PauseMenu::Pause(); });
}

// Reads only the app state, never the scene, so it also works once the controller is gone. The
// score is that of the current run and is back at 0 after a run ends, while dodged covers all
// runs. The ordered JSON keeps the fields in the order written here.
void Counters(Core::AppState& app, nlohmann::ordered_json& out) {
    const DodgeState& s = app.game<DodgeState>();
    out["score"] = s.score;
    out["best"] = s.best;
    out["runs"] = s.runs;
    out["lives"] = s.lives;
    out["dodged"] = s.dodged;
}

} // namespace

Core::GameSetup Setup() {
    Core::GameSetup setup;
    setup.product = "Dodge";
    setup.description = "Dodge, a lane game on the Kestrune framework: keep the square clear of the blocks.";
    setup.helpFooter = "Keys in the window: Left/Right or A/D change the lane (or hold the pointer where it should\n"
                       "go), Escape or P pauses, Space or Return presses the highlighted control, F11 fullscreen.";
    setup.newState = [] { return std::make_unique<DodgeState>(); };
    setup.addFlags = [](Core::AppState& app, Core::CommandLine& cmd) {
        DodgeState& s = app.game<DodgeState>();
        cmd.AddSwitch("--autoplay", "steer by itself", [&s] { s.autoplay = true; });
        // An empty string means the value was accepted, any other is the error message: "5" sets
        // five lives, "0" is refused. Both fields are set so that the counters are right even
        // before Start copies one to the other.
        cmd.AddOption("--lives", "N", "lives a run starts with, 1 to 9 (default 3)", [&s](const std::string& v) {
            auto n = Core::CommandLine::Integer(v, 1, 9);
            if (!n) return "--lives takes a whole number from 1 to 9, not \"" + v + "\"";
            s.startLives = s.lives = static_cast<int>(*n);
            return std::string();
        });
    };
    setup.registerScenes = [](Core::AppState& app) {
        // PaceAt reads these rows by type; without them every run keeps the default pace of
        // SpeedRow.
        Statics::Tables::Add<SpeedRow>("Speeds");
        SceneManager::Register(kLoadingScene, "Loading", BuildLoading);
        SceneManager::Register(kGameScene, "Game", [&s = app.game<DodgeState>()] { BuildGame(s); });
    };
    setup.configure = [](Core::AppState& app) {
        // The event and parameter names must match those that Dodge::EndRun logs.
        Core::GameEvents::DeclareEvent("dodge_run_end", {"score", "run"});
        // Set before BuildShell, so that the shell is built in the game's colours.
        UiKit::Theme::Set(Theme());
        // The key list is shown only where there is a window and no touch screen.
        UiKit::BuildShell(
            Panel(app.game<DodgeState>(), !app.runtime().config().headless && !app.options().touchScreen));
    };
    setup.summary = Counters;
    setup.pageState = Counters;
    return setup;
}

} // namespace Dodge
