#include "Scenes.h"

#include "MinimalState.h"
#include "PopGame.h"
#include "Target.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuilder.h"
#include "framework/core/App.h"
#include "framework/core/AppState.h"
#include "framework/core/CommandLine.h"
#include "framework/core/Loader.h"
#include "framework/statics/Tables.h"
#include "framework/ui/Shell.h"

namespace Minimal {

using namespace Kestrune;
using namespace Kestrune::Engine;

namespace {

constexpr Color kBackground = Color::Hex(0x10182A);
constexpr Color kWall = Color::Hex(0x34426A);
constexpr Color kText = Color::Hex(0xF4F6FF);

void MakeCamera() {
    GameObject* o = CreateGameObject("Main Camera");
    o->tag = "MainCamera";
    auto* camera = o->AddComponent<Camera>();
    // The size is half the visible height. BuildGame's wall positions are worked out from this
    // area, so change them together.
    camera->SetOrthographicSize(9.6f); // 19.2 m high, 10.8 m wide in portrait
    camera->SetBackgroundColor(kBackground);
}

// The size goes to the collider and, separately, to the scale of a child that holds the picture,
// which keeps the wall's own transform unscaled. Unlike the balls, a wall gets no RigidBody2D.
void Wall(const char* name, Vector2 center, Vector2 size) {
    GameObject* o = CreateGameObject(name);
    o->transform.localPosition = Vector3{center.x, center.y, 0.f};
    o->AddComponent<BoxCollider2D>()->SetSize(size);
    GameObject* look = CreateGameObject("Look", o);
    look->transform.localScale = Vector3{size.x, size.y, 1.f};
    auto* sprite = look->AddComponent<SpriteRenderer>();
    sprite->SetSprite(GeneratedSprites::Get(GeneratedSprites::Square));
    sprite->SetColor(kWall);
}

// Build index 0: the framework's bootstrap object and loader, and a title.
void BuildLoading() {
    MakeCamera();
    CreateGameObject("App")->AddComponent<Core::App>();
    auto* loader = CreateGameObject("Loader")->AddComponent<Core::Loader>();
    loader->minSeconds = 1.f; // the framework's default is 2.2 s
    GameObject* canvas = CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    Ui::AddText(Ui::Node("Title", canvas, {0.5f, 0.5f}, {1000.f, 200.f}, {0.f, 150.f}), "MINIMAL", 140, kText,
                TextAnchor::MiddleCenter, true);
    Ui::AddText(Ui::Node("Hint", canvas, {0.5f, 0.5f}, {1000.f, 80.f}, {0.f, -50.f}), "Loading...", 44, kText);
}

// Build index 1: a box to drop into, the score, and the controller.
void BuildGame(MinimalState& state) {
    MakeCamera();
    Wall("Floor", {0.f, -9.1f}, {10.8f, 1.f});
    Wall("Left", {-5.2f, 0.f}, {0.4f, 19.2f});
    Wall("Right", {5.2f, 0.f}, {0.4f, 19.2f});
    GameObject* canvas = CreateGameObject("Hud");
    canvas->AddComponent<Canvas>();
    auto* game = CreateGameObject("PopGame")->AddComponent<PopGame>();
    game->autoplay = state.autoplay;
    state.game = game;
    game->scoreText = Ui::AddText(Ui::Node("Score", canvas, {0.25f, 1.f}, {500.f, 120.f}, {0.f, -90.f}), "", 64, kText,
                                  TextAnchor::MiddleCenter, true);
    game->bestText = Ui::AddText(Ui::Node("Best", canvas, {0.75f, 1.f}, {500.f, 120.f}, {0.f, -90.f}), "", 64, kText,
                                 TextAnchor::MiddleCenter, true);
}

} // namespace

Core::GameSetup Setup() {
    Core::GameSetup setup;
    setup.newState = [] { return std::make_unique<MinimalState>(); };
    setup.registerScenes = [](Core::AppState& app) {
        // The framework's parser reads every table named here; the rest are ignored.
        Statics::Tables::Add<TargetRow>("Targets");
        SceneManager::Register(kLoadingScene, "Loading", BuildLoading);
        SceneManager::Register(kGameScene, "Game", [&state = app.game<MinimalState>()] { BuildGame(state); });
    };
    // Above every scene: the framework's pause panel (Escape or P; RESUME and QUIT GAME),
    // screen fade and keyboard focus, in its default theme (UiKit::Theme::Set first for
    // the game's own colours, and UiKit::PausePanel for its own rows).
    setup.configure = [](Core::AppState&) { UiKit::BuildShell(); };
    setup.addFlags = [](Core::AppState& app, Core::CommandLine& cmd) {
        MinimalState& state = app.game<MinimalState>();
        cmd.AddSwitch("--autoplay", "tap the lowest ball twice a second", [&state] { state.autoplay = true; });
    };
    // The headless summary line and the browser page's state say the same.
    setup.summary = [](Core::AppState& app, nlohmann::ordered_json& out) {
        PopGame* game = app.game<MinimalState>().game.get();
        out["score"] = game ? game->score : 0;
        out["best"] = game ? game->best : 0;
        out["waves"] = game ? game->waves : 0;
        out["balls"] = FindObjectsOfType<Target>().size();
    };
    setup.pageState = setup.summary;
    return setup;
}

} // namespace Minimal
