#include "game/GameRuntime.h"

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/fx/FxSystem.h"
#include "engine/loop/Host.h"
#include "engine/loop/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "game/BallBasic.h"
#include "game/Bot.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "framework/statics/Parser.h"
#include "framework/ads/AdManager.h"
#include "sdk/ads/AdMediation.h"
#include "sdk/ads/AdNetworkOverlay.h"

namespace Kestrune::Game {

using namespace Engine;

GameRuntime::GameRuntime(const RunConfig& config) : _config(config) {
    HostConfig hc;
    hc.fixedClock = config.headless;
    hc.seed = config.seed;
    _host = std::make_unique<Host>(hc);
    _physics = std::make_unique<Physics2D>(*_host);
    _fx = std::make_unique<FxSystem>();
    if (!config.headless || config.canRender) {
        RenderConfig rc;
        rc.headless = config.headless;
        _render = std::make_unique<RenderSystem>(rc);
        // Headless runs draw only the picture they are asked for, so balance runs
        // and tests go at simulation speed; a window draws every frame.
        if (!config.headless) {
            _host->AddSystem(_render.get());
            // The simulated network draws its full-screen ads and banner in a window.
            _adOverlay = std::make_unique<Sdk::AdNetworkOverlay>(Sdk::AdMediation::Simulated(), *_render);
        }
    }
    if (config.adsOff) Ads::AdManager::Enable(false);
    _host->AddSystem(_fx.get());
    if (!EventSystem::current()) {
        GameObject* es = CreateGameObject("EventSystem");
        es->AddComponent<EventSystem>();
        es->DontDestroyOnLoad();
    }
    Statics::RegisterTypes();
    RegisterLoadingScene();
    RegisterGameScene();
    if (config.bot) {
        _bot = CreateGameObject("Bot")->AddComponent<Bot>();
        _bot->gauge = config.botGauge;
        _bot->takeContinue = config.botContinue;
        _bot->stopAtGameOver = config.games <= 0;
    }
}

GameRuntime::~GameRuntime() {
    // The world goes before the systems its components are registered with.
    _adOverlay.reset();
    _host.reset();
}

void GameRuntime::Start(int buildIndex) {
    _started = true;
    _host->LoadSceneNow(buildIndex);
}

bool GameRuntime::Step() {
    if (_host->quitRequested() || (_config.frames > 0 && _ran >= _config.frames)) return false;
    _host->RunFrame();
    ++_ran;
    if (_bot && _config.headless) {
        if (_config.games > 0 && _bot->gamesFinished >= _config.games) return false;
        if (_config.games <= 0 && _bot->reachedGameOver) return false;
    }
    return !_host->quitRequested() && !(_config.frames > 0 && _ran >= _config.frames);
}

RunResult GameRuntime::Run(int buildIndex) {
    if (!_started) Start(buildIndex);
    while (Step()) {
    }
    return Result();
}

RunResult GameRuntime::Result() const {
    RunResult r;
    r.frames = Time::frameCount();
    r.scene = SceneManager::activeSceneBuildIndex();
    if (auto* gm = GameManager::instance) {
        r.point = gm->point;
        r.curBall = gm->curBall;
        r.playball = gm->playball;
        r.bestPoint = gm->bestPoint;
        r.isGameStart = gm->isGameStart;
        r.gameOver = !gm->isGameStart && gm->curBall <= 0 && gm->playball <= 0;
    }
    r.balls = BallBasic::CountLive();
    r.games = _bot ? _bot->gamesFinished : 0;
    r.seconds = Time::realtimeSinceStartup();
    return r;
}

bool GameRuntime::SaveScreenshot(const std::string& path) {
    if (!_render) return false;
    if (_config.headless) _render->DrawFrame();
    return _render->SaveScreenshot(path);
}

} // namespace Kestrune::Game
