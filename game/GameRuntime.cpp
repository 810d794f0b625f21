#include "game/GameRuntime.h"

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/loop/Time.h"
#include "engine/physics/Physics2D.h"
#include "framework/core/Runtime.h"
#include "framework/core/User.h"
#include "game/BallBasic.h"
#include "game/Bot.h"
#include "game/Coins.h"
#include "game/GameAssets.h"
#include "game/GameAudio.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "game/Shell.h"
#include "game/Skins.h"

namespace Kestrune::Game {

using namespace Engine;

Bot* SetUpGame(Core::Runtime& runtime, const RunConfig& config) {
    // Continuous collision of the balls against the field: a ball squeezed by a
    // moving bar or knocked by a crowd can go several times faster than a launch,
    // and no wall is thick enough for every such step.
    runtime.physics().SetContinuousPhysics(true);
    // Physics steps of 10 ms: in 20 ms two balls meeting at a launch's speed sink
    // into each other by most of a radius before the solver can push them apart.
    // More position passes part a heap that the floor's push packs together.
    Time::SetFixedDeltaTime(0.01f);
    runtime.physics().positionIterations = 8;
    GameSounds::Reset();
    GameSounds::Load();
    Coins::RegisterTable();
    RegisterLoadingScene();
    RegisterGameScene();
    BuildShell(!runtime.config().headless && config.keyHints);
    if (!config.bot) return nullptr;
    Bot* bot = CreateGameObject("Bot")->AddComponent<Bot>();
    bot->gauge = config.botGauge;
    bot->takeContinue = config.botContinue;
    bot->visitShop = config.botShop;
    bot->takeTriple = config.botTriple;
    bot->stopAtGameOver = config.games <= 0;
    if (runtime.config().headless) {
        const int games = config.games;
        runtime.stopWhen = [bot, games] { return games > 0 ? bot->gamesFinished >= games : bot->reachedGameOver; };
    }
    return bot;
}

RunResult ResultOf(const Bot* bot, const FieldWatch& watch) {
    RunResult r;
    r.frames = Time::frameCount();
    r.scene = SceneManager::activeSceneBuildIndex();
    if (GameManager* gm = GameManager::instance) {
        r.point = gm->point;
        r.curBall = gm->curBall;
        r.playball = gm->playball;
        r.bestPoint = gm->bestPoint;
        r.isGameStart = gm->isGameStart;
        r.gameOver = !gm->isGameStart && gm->curBall <= 0 && gm->playball <= 0;
    }
    r.balls = BallBasic::CountLive();
    r.games = bot ? bot->gamesFinished : 0;
    r.seconds = Time::realtimeSinceStartup();
    r.field = watch.report();
    if (Core::User::IsInitialize()) {
        r.coins = Core::User::Coin();
        r.skin = Skins::Current();
    }
    return r;
}

namespace {
Core::RuntimeConfig RuntimeConfigOf(const RunConfig& config, FieldWatch* watch) {
    Core::RuntimeConfig rc;
    rc.headless = config.headless;
    rc.fixedClock = config.fixedClock;
    rc.canRender = config.canRender;
    rc.seed = config.seed;
    rc.frames = config.frames;
    rc.adsOff = config.adsOff;
    rc.startupTiming = config.startupTiming;
    rc.timedScene = kGameSceneIndex;
    rc.fullscreen = config.fullscreen;
    rc.pauseOnFocusLoss = kPauseOnFocusLoss;
    rc.resumeOnRestore = kResumeOnRestore;
    rc.drawOverlays = config.drawOverlays;
    rc.keys = config.keys;
    rc.firstSystems = [watch](Host& host) { host.AddSystem(watch); };
    return rc;
}
} // namespace

GameRuntime::GameRuntime(const RunConfig& config)
    : _watch(std::make_unique<FieldWatch>()),
      _runtime(std::make_unique<Core::Runtime>(RuntimeConfigOf(config, _watch.get()))) {
    _bot = SetUpGame(*_runtime, config);
}

GameRuntime::~GameRuntime() = default;

Host& GameRuntime::host() { return _runtime->host(); }
RenderSystem* GameRuntime::render() { return _runtime->render(); }

void GameRuntime::Start(int buildIndex) { _runtime->Start(buildIndex); }

bool GameRuntime::Step() { return _runtime->Step(); }

RunResult GameRuntime::Run(int buildIndex) {
    _runtime->Run(buildIndex);
    return Result();
}

RunResult GameRuntime::Result() const { return ResultOf(_bot, *_watch); }

bool GameRuntime::SaveScreenshot(const std::string& path) { return _runtime->SaveScreenshot(path); }

} // namespace Kestrune::Game
