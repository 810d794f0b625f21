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
#include "game/GameAssets.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "framework/statics/Parser.h"
#include "framework/ads/AdManager.h"
#include "sdk/ads/AdMediation.h"
#include "sdk/ads/AdNetworkOverlay.h"
#include "sdk/review/ReviewPromptOverlay.h"
#include "engine/audio/AudioService.h"
#include "game/GameAudio.h"
#include "game/Shell.h"

#include <chrono>
#include <cstdio>
#include <optional>

namespace Kestrune::Game {

using namespace Engine;

/// Start-up timing: the real time from the frame in which the loader asks for the
/// game scene to the end of the game scene's first frame (presented, in a window).
/// The loader asks from a sequence, in phase 4 or phase 7 of a frame; this system
/// is the first one the host calls right after each of those phases, so it notes
/// the request within microseconds of it.
class StartupTiming : public HostSystem {
public:
    void LateFrame(float) override { Look(); }
    void EndFrame() override { Look(); }

    /// After each whole frame.
    void AfterFrame() {
        using Clock = std::chrono::steady_clock;
        if (!_askedAt || _reported) return;
        const long long frame = Time::frameCount() - 1; // the frame that just ran
        if (frame == _askedFrame) {
            _builtAt = Clock::now(); // the rest of that frame and the game scene's build
            return;
        }
        if (SceneManager::activeSceneBuildIndex() != kGameSceneIndex) return;
        _reported = true;
        const auto now = Clock::now();
        auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
        std::fprintf(stderr,
                     "startup-timing: game scene first frame %.3f ms after the loader switched "
                     "(switch frame and scene build %.3f ms, first game frame %.3f ms)\n",
                     ms(*_askedAt, now), ms(*_askedAt, _builtAt), ms(_builtAt, now));
    }

private:
    void Look() {
        if (_askedAt) return;
        // The scene manager has no way to peek, so take the request and put it back.
        std::optional<int> pending = SceneManager::TakePendingLoad();
        if (!pending) return;
        SceneManager::LoadScene(*pending);
        if (*pending != kGameSceneIndex) return;
        _askedAt = std::chrono::steady_clock::now();
        _askedFrame = Time::frameCount();
    }

    std::optional<std::chrono::steady_clock::time_point> _askedAt;
    std::chrono::steady_clock::time_point _builtAt;
    long long _askedFrame = -1;
    bool _reported = false;
};

GameRuntime::GameRuntime(const RunConfig& config) : _config(config) {
    HostConfig hc;
    hc.fixedClock = config.headless || config.fixedClock;
    hc.seed = config.seed;
    _host = std::make_unique<Host>(hc);
    _physics = std::make_unique<Physics2D>(*_host);
    // Continuous collision of the balls against the field: a ball squeezed by a
    // moving bar or knocked by a crowd can go several times faster than a launch,
    // and no wall is thick enough for every such step.
    _physics->SetContinuousPhysics(true);
    // Right after the physics, so that it sees each step as its contacts left it.
    _watch = std::make_unique<FieldWatch>();
    _host->AddSystem(_watch.get());
    _fx = std::make_unique<FxSystem>();
    if (config.startupTiming) {
        // Ahead of every other system, so it sees the request before the frame is drawn.
        _startupTiming = std::make_unique<StartupTiming>();
        _host->AddSystem(_startupTiming.get());
    }
    if (!config.headless || config.canRender) {
        RenderConfig rc;
        rc.headless = config.headless;
        rc.fitToDisplay = true;
        rc.fullscreen = config.fullscreen;
        // The game pauses when its window goes to the background and resumes from
        // its pause panel, where the player is ready again.
        rc.pauseOnFocusLoss = true;
        rc.resumeOnRestore = false;
        _render = std::make_unique<RenderSystem>(rc);
        // Headless runs draw only the picture they are asked for, so balance runs
        // and tests go at simulation speed; a window draws every frame.
        if (!config.headless) {
            _host->AddSystem(_render.get());
            // The simulated network draws its full-screen ads and banner in a window.
            _adOverlay = std::make_unique<Sdk::AdNetworkOverlay>(Sdk::AdMediation::Simulated(), *_render);
            _reviewOverlay = std::make_unique<Sdk::ReviewPromptOverlay>(*_render);
            _host->AddSystem(_reviewOverlay.get());
        } else if (config.drawOverlays) {
            // Pictures of a headless run show the ads as a window would; they still
            // close by themselves.
            _adOverlay = std::make_unique<Sdk::AdNetworkOverlay>(Sdk::AdMediation::Simulated(), *_render, false);
        }
    }
    if (!config.headless && _render && !_render->headless()) Audio::OpenDevice();
    GameSounds::Reset();
    GameSounds::Load();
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
    BuildShell(!config.headless);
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
    if (_reviewOverlay) _host->RemoveSystem(_reviewOverlay.get());
    _reviewOverlay.reset();
    _host.reset();
    if (!_config.headless) Audio::Set(nullptr); // the device closes with the run
}

void GameRuntime::Start(int buildIndex) {
    _started = true;
    for (const auto& [frame, key] : _config.keys) Input::ScriptKey(frame, key);
    _host->LoadSceneNow(buildIndex);
}

bool GameRuntime::Step() {
    if (_host->quitRequested() || (_config.frames > 0 && _ran >= _config.frames)) return false;
    _host->RunFrame();
    ++_ran;
    if (_startupTiming) _startupTiming->AfterFrame();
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
    r.field = _watch->report();
    return r;
}

bool GameRuntime::SaveScreenshot(const std::string& path) {
    if (!_render) return false;
    if (_config.headless) _render->DrawFrame();
    return _render->SaveScreenshot(path);
}

} // namespace Kestrune::Game
