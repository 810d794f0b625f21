// What a player hears and what pausing does, in a scripted game.
#include "GameTestSupport.h"

#include "engine/audio/AudioService.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/loop/Time.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/ads/AdManager.h"
#include "framework/ui/Focusable.h"
#include "framework/ui/PauseMenu.h"
#include "game/GameAssets.h"
#include "game/GameAudio.h"
#include "game/GameShell.h"
#include "sdk/Services.h"

namespace Kestrune::Game::Testing {

using namespace Engine;

/// The game scene with the recording double in place of the sound device.
struct PlayerFixture : GameFixture {
    RecordingAudio* audio = nullptr;
    void SetUp() override {
        auto recording = std::make_unique<RecordingAudio>();
        audio = recording.get();
        Audio::Set(std::move(recording));
        GameFixture::SetUp();
        Ads::AdManager::Init();
    }
    void TearDown() override {
        runtime.reset();
        Audio::Set(nullptr);
        Sdk::Services::Reset();
    }
    GameObject* Ball(Vector2 at) {
        GameObject* b = Instantiate(GameAssets::Get().ball, Vector3{at.x, at.y, 0.f}, 0.f, nullptr);
        gm().playball += 1;
        return b;
    }
    Collider2D* LitZoneTrigger() {
        for (GameObject* group : BuffManager::instance->buffZones1)
            for (GameObject* child : group->children())
                if (child->GetComponent<BuffBasic>() && child->activeSelf())
                    return child->GetChild(0)->GetComponent<Collider2D>();
        return nullptr;
    }
};

TEST_F(PlayerFixture, AScriptedGamePlaysItsSoundsInOrder) {
    EXPECT_EQ(audio->loadedSounds.size(), 23u) << "every sound of the package was read";
    EXPECT_EQ(audio->musicCalls, (std::vector<std::string>{"play music"}));

    Tap(gm().startPanel->GetChild(1));    // button
    while (gm().curBall == 20) Frames(1); // launch
    gm().isGameStart = false;             // no more launches: the rest is scripted
    for (GameObject* b : spawner().gameObject()->children()) Engine::Destroy(b);
    gm().playball = 0;

    // A hard hit on a pin ticks; one right after it, and a soft one, do not.
    GameObject* pin = CreateGameObject("Pin");
    pin->AddComponent<CircleCollider2D>();
    GameObject* ball = Ball({0.f, 0.f});
    ball->GetComponent<RigidBody2D>()->SetVelocity({0.f, -6.f});
    auto* basic = ball->GetComponent<BallBasic>();
    basic->OnCollisionEnter2D(pin->GetComponent<Collider2D>()); // pin
    basic->OnCollisionEnter2D(pin->GetComponent<Collider2D>()); // too soon
    Frames(10);
    ball->GetComponent<RigidBody2D>()->SetVelocity({0.f, -0.3f});
    basic->OnCollisionEnter2D(pin->GetComponent<Collider2D>()); // too soft

    Engine::Destroy(ball);
    gm().playball = 0;

    // Through the field's own sensors: into the cup, out through an exit.
    Ball(Over("Cup"));
    ASSERT_TRUE(RunUntil([this] { return gm().point == 1; })); // cup
    Ref<GameObject> lost(Ball(Over("ExitLeft")));
    ASSERT_TRUE(RunUntil([&lost] { return !lost; })); // exit
    Collider2D* zone = LitZoneTrigger();
    ASSERT_NE(zone, nullptr);
    GameObject* buffed = Ball({2.f, 0.f});
    buffed->GetComponent<BallBasic>()->OnTriggerEnter2D(zone); // buff
    // It and the burst's balls would fall and tick on pins.
    Engine::Destroy(buffed);
    gm().playball -= 1;
    spawner().StopAllSequences();
    gm().point = 29;
    Ball(Over("Cup"));
    ASSERT_TRUE(RunUntil([this] { return gm().point == 30; })); // layout, then cup

    // Game over: its sound once, however many frames it lasts.
    for (GameObject* b : spawner().gameObject()->children()) Engine::Destroy(b);
    for (GameObject* root : runtime->host().world().Roots())
        if (root->GetComponent<BallBasic>()) Engine::Destroy(root);
    gm().curBall = 0;
    gm().playball = 0;
    Frames(30);
    // Continue: the local network's video plays out by itself and pays.
    Tap(gm().continuePanel->GetChild(0)); // button
    for (int i = 0; i < 60 * 40 && !gm().isContinue; ++i) Frames(1);
    ASSERT_TRUE(gm().isContinue);

    std::vector<std::string> names;
    int coinTicks = 0;
    for (std::string n : audio->names()) {
        if (n == "coin") { // the count-up's ticks, however many its pace gives
            ++coinTicks;
            continue;
        }
        if (n.rfind("pin", 0) == 0) n = "pin"; // the pin's take varies
        if (n.rfind("cup", 0) == 0) n = "cup"; // and the cup's with the combo
        names.push_back(n);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"button", "launch", "pin", "cup", "exit", "buff", "layout", "cup",
                                               "gameover", "stage", "button", "reward"}));
    EXPECT_GT(coinTicks, 0) << "the game's coins count up with a tick";
    EXPECT_GT(audio->played[2].volume, 0.2f) << "a hard hit is not at the quietest";

    // Sound off: nothing more is played, and the music stops.
    GameShell::ToggleSound();
    const std::size_t before = audio->played.size();
    GameSounds::Play(Sfx::Cup);
    EXPECT_EQ(audio->played.size(), before);
    EXPECT_EQ(audio->musicCalls.back(), "stop");
    EXPECT_FALSE(GameSettings::SoundOn()) << "the setting is in the prefs";
    GameShell::ToggleSound();
}

TEST_F(PlayerFixture, PauseFreezesPlayAndResumeContinuesIt) {
    gm().ClickToStart();
    while (gm().playball < 2) Frames(1);
    Frames(20);
    auto positions = [this] {
        std::vector<Vector3> out;
        for (GameObject* b : spawner().gameObject()->children()) out.push_back(b->transform.position());
        return out;
    };
    Input::ScriptKey(Time::frameCount(), KeyCode::Escape);
    Frames(1); // the frame of the press still ran its physics; the next ones stand
    ASSERT_TRUE(runtime->host().paused());
    const std::vector<Vector3> before = positions();
    const int inHand = gm().curBall;
    const int inPlay = gm().playball;
    const float wait = spawner().waitTime;
    EXPECT_TRUE(audio->paused) << "the sounds hold with the game";
    GameObject* panel = UiKit::PauseMenu::instance->gameObject()->GetChild(0);
    Frames(1);
    EXPECT_TRUE(panel->activeInHierarchy()) << "the pause panel is up";

    Frames(60 * 5); // several launch intervals
    EXPECT_EQ(positions(), before) << "balls are frozen";
    EXPECT_EQ(gm().curBall, inHand) << "nothing is launched";
    EXPECT_EQ(gm().playball, inPlay);
    EXPECT_FLOAT_EQ(spawner().waitTime, wait);

    // The resume control, by a tap.
    Tap(panel->Find("ResumeButton"));
    EXPECT_FALSE(runtime->host().paused());
    EXPECT_FALSE(audio->paused);
    Frames(1);
    EXPECT_FALSE(panel->activeInHierarchy());
    Frames(90);
    EXPECT_NE(positions(), before) << "the balls fall again";
    EXPECT_LT(gm().curBall, inHand) << "and the launcher fires again";

    // P pauses too, and Space presses the focused control: resume.
    Input::ScriptKey(Time::frameCount(), KeyCode::P);
    Frames(2);
    ASSERT_TRUE(runtime->host().paused());
    Input::ScriptKey(Time::frameCount(), KeyCode::Space);
    Frames(2);
    EXPECT_FALSE(runtime->host().paused());
}

namespace {
/// The names of the controls whose focus ring is on.
std::vector<std::string> Ringed() {
    std::vector<std::string> out;
    for (UiKit::Focusable* f : UiKit::Focusable::All())
        if (f->ring && f->ring->enabled()) out.push_back(f->gameObject()->name);
    return out;
}
/// Presses and releases a key `times` times between two frames, as a quick hand does.
void QuickPresses(KeyCode key, int times) {
    for (int i = 0; i < times; ++i) {
        Input::FeedKey(key, true);
        Input::FeedKey(key, false);
    }
}
} // namespace

// The keyboard's focus on the pause panel: where its ring first shows, how far quick
// presses take it, and that its pulse never fades it out.
TEST_F(PlayerFixture, TheFocusRingStartsOnResumeAndFollowsEveryPress) {
    using Names = std::vector<std::string>;
    // Paused from the keyboard: the panel comes up with its ring on.
    Input::ScriptKey(Time::frameCount(), KeyCode::Escape);
    Frames(2);
    ASSERT_TRUE(runtime->host().paused());
    EXPECT_EQ(Ringed(), Names{"ResumeButton"});
    QuickPresses(KeyCode::Tab, 2);
    Frames(1);
    EXPECT_EQ(Ringed(), Names{"MusicButton"}) << "two presses in one frame, two steps";
    QuickPresses(KeyCode::Up, 3);
    Frames(1);
    EXPECT_EQ(Ringed(), Names{"QuitButton"}) << "back past the first one";
    float faintest = 1.f;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        for (UiKit::Focusable* f : UiKit::Focusable::All())
            if (f->ring && f->ring->enabled()) faintest = std::min(faintest, f->ring->color().a);
    }
    EXPECT_GE(faintest, 0.65f);

    // Paused from the pointer: no ring, until the first Tab shows it on RESUME.
    Input::ScriptKey(Time::frameCount(), KeyCode::Escape);
    Frames(2);
    ASSERT_FALSE(runtime->host().paused());
    Input::FeedDown({1.f, 1.f});
    Frames(1);
    Input::FeedUp({1.f, 1.f});
    UiKit::PauseMenu::Pause();
    Frames(2);
    EXPECT_EQ(Ringed(), Names{});
    QuickPresses(KeyCode::Tab, 1);
    Frames(1);
    EXPECT_EQ(Ringed(), Names{"ResumeButton"});
    QuickPresses(KeyCode::Tab, 1);
    Frames(1);
    EXPECT_EQ(Ringed(), Names{"SoundButton"});
    UiKit::PauseMenu::Resume();
}

// A paused game is a still picture: it is drawn again only when something on it
// changes, and every frame once play goes on.
TEST_F(PlayerFixture, APausedGameIsDrawnOnlyWhenItsPictureChanges) {
    RenderSystem render(RenderConfig{});
    runtime->host().AddSystem(&render);
    auto drawnOver = [&](int frames) {
        const long long before = render.renderer().presentedFrames();
        Frames(frames);
        return render.renderer().presentedFrames() - before;
    };
    EXPECT_EQ(drawnOver(30), 30) << "playing draws every frame";
    Input::ScriptKey(Time::frameCount(), KeyCode::Escape);
    Frames(3);
    ASSERT_TRUE(runtime->host().paused());
    EXPECT_EQ(drawnOver(90), 0) << "three seconds of a still panel";
    QuickPresses(KeyCode::M, 1); // the sound label and its note change
    EXPECT_GE(drawnOver(1), 1);
    EXPECT_LE(drawnOver(30), 2);
    EXPECT_GE(drawnOver(90), 1) << "the note goes away";
    EXPECT_EQ(drawnOver(30), 0);
    GameShell::ToggleSound();
    Input::ScriptKey(Time::frameCount(), KeyCode::Escape);
    Frames(3);
    ASSERT_FALSE(runtime->host().paused());
    EXPECT_EQ(drawnOver(30), 30);
    runtime->host().RemoveSystem(&render);
}

} // namespace Kestrune::Game::Testing

namespace Kestrune::Game::Testing {

TEST_F(PlayerFixture, FieldSoundsComeFromWhereTheyHappenAndACupComboClimbs) {
    // A ball lost in each exit: the left one is heard on the left, the right one on the right.
    for (const char* exit : {"ExitLeft", "ExitRight"}) {
        audio->played.clear();
        Ref<GameObject> ball(Drop(Over(exit) + Vector2{0.f, -0.5f}));
        ASSERT_TRUE(RunUntil([&] { return !ball.get(); }));
        ASSERT_FALSE(audio->played.empty()) << exit;
        EXPECT_EQ(audio->played.back().name, "exit");
        if (std::string(exit) == "ExitLeft")
            EXPECT_LT(audio->played.back().pan, -0.3f);
        else
            EXPECT_GT(audio->played.back().pan, 0.3f);
    }
    // Balls into the cup one after another: each note a step higher, until the top one.
    audio->played.clear();
    std::vector<std::string> cups;
    for (int i = 0; i < 10; ++i) {
        const int before = gm().point;
        Drop(Over("Cup"));
        ASSERT_TRUE(RunUntil([&] { return gm().point > before; }));
        cups.push_back(audio->played.back().name);
    }
    EXPECT_EQ(cups, (std::vector<std::string>{"cup1", "cup2", "cup3", "cup4", "cup5", "cup6", "cup7", "cup8", "cup8",
                                              "cup8"}));
}

} // namespace Kestrune::Game::Testing
