#include "DodgeSetup.h"

#include "SpeedRow.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuilder.h"
#include "framework/core/App.h"
#include "framework/core/AppState.h"
#include "framework/core/CommandLine.h"
#include "framework/core/GameEvents.h"
#include "framework/core/Loader.h"
#include "framework/statics/Tables.h"

namespace Dodge {

using namespace Kestrune;
using namespace Kestrune::Engine;

namespace {

constexpr Color kText = Color::Hex(0xF4F6FF);

void MakeCamera() {
    GameObject* o = CreateGameObject("Main Camera");
    o->tag = "MainCamera";
    auto* camera = o->AddComponent<Camera>();
    camera->SetOrthographicSize(9.6f);
    camera->SetBackgroundColor(Color::Hex(0x1B1230));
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
    game->state = &state;
    game->scoreText = Ui::AddText(Ui::Node("Score", canvas, {0.3f, 1.f}, {640.f, 110.f}, {0.f, -80.f}), "", 56, kText,
                                  TextAnchor::MiddleCenter, true);
    game->bestText = Ui::AddText(Ui::Node("Best", canvas, {0.8f, 1.f}, {400.f, 110.f}, {0.f, -80.f}), "", 56, kText,
                                 TextAnchor::MiddleCenter, true);
}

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
    setup.helpFooter = "Keys in the window: Left/Right or A/D change the lane; or hold the pointer where it should go.";
    setup.newState = [] { return std::make_unique<DodgeState>(); };
    setup.addFlags = [](Core::AppState& app, Core::CommandLine& cmd) {
        DodgeState& s = app.game<DodgeState>();
        cmd.AddSwitch("--autoplay", "steer by itself", [&s] { s.autoplay = true; });
        cmd.AddOption("--lives", "N", "lives a run starts with, 1 to 9 (default 3)", [&s](const std::string& v) {
            auto n = Core::CommandLine::Integer(v, 1, 9);
            if (!n) return "--lives takes a whole number from 1 to 9, not \"" + v + "\"";
            s.startLives = s.lives = static_cast<int>(*n);
            return std::string();
        });
    };
    setup.registerScenes = [](Core::AppState& app) {
        Statics::Tables::Add<SpeedRow>("Speeds");
        SceneManager::Register(kLoadingScene, "Loading", BuildLoading);
        SceneManager::Register(kGameScene, "Game", [&s = app.game<DodgeState>()] { BuildGame(s); });
    };
    setup.configure = [](Core::AppState&) { Core::GameEvents::DeclareEvent("dodge_run_end", {"score", "run"}); };
    setup.summary = Counters;
    setup.pageState = Counters;
    return setup;
}

} // namespace Dodge
