/*
 * Turns a RunConfig into a command line, starts the app with it and steps it frame by frame, and
 * also holds the game's own set-up and its result snapshot. The GameRuntime constructor feeds the
 * arguments to AppInit with the table from Setup, whose configure hook calls SetUpGame. The bot
 * made there is kept in BallGameState, so later calls fetch it and the field watch from the app.
 * Start or Run must load a scene, as the launch is told not to.
 */
#include "game/GameRuntime.h"

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/loop/Time.h"
#include "engine/physics/Physics2D.h"
#include "framework/core/AppCallbacks.h"
#include "framework/core/Runtime.h"
#include "framework/core/User.h"
#include "game/BallBasic.h"
#include "game/Bot.h"
#include "game/Coins.h"
#include "game/GameAssets.h"
#include "game/GameAudio.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "game/GameSetup.h"
#include "game/GameShell.h"
#include "game/Skins.h"

#include <charconv>
#include <stdexcept>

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
    // Physics settings come before the scenes are registered, so that they are in place when a
    // scene's bodies first move.
    runtime.physics().positionIterations = 8;
    GameSounds::Reset();
    GameSounds::Load();
    Coins::RegisterTable();
    RegisterLoadingScene();
    RegisterGameScene();
    GameShell::Build(!runtime.config().headless && config.keyHints);
    // Null is the normal answer for a run without a bot, and ResultOf accepts it.
    if (!config.bot) return nullptr;
    Bot* bot = CreateGameObject("Bot")->AddComponent<Bot>();
    bot->gauge = config.botGauge;
    bot->takeContinue = config.botContinue;
    bot->visitShop = config.botShop;
    bot->takeTriple = config.botTriple;
    bot->stopAtGameOver = config.games <= 0;
    if (runtime.config().headless) {
        // Copied by value because the predicate outlives this call, while config is only a
        // reference. With games at 3 the run ends once gamesFinished reaches 3; with 0 it ends at
        // reachedGameOver.
        const int games = config.games;
        runtime.stopWhen = [bot, games] { return games > 0 ? bot->gamesFinished >= games : bot->reachedGameOver; };
    }
    return bot;
}

// Reads live state, so it can be called between frames. Without a GameManager the game fields keep
// the defaults of RunResult.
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
        // A game that is not running is not enough: with one ball left or still in play this stays
        // false.
        r.gameOver = !gm->isGameStart && gm->curBall <= 0 && gm->playball <= 0;
    }
    r.balls = BallBasic::CountLive();
    r.games = bot ? bot->gamesFinished : 0;
    r.seconds = Time::realtimeSinceStartup();
    r.field = watch.report();
    // Until the user data is initialised, coins and skin stay 0.
    if (Core::User::IsInitialize()) {
        r.coins = Core::User::Coin();
        r.skin = Skins::Current();
    }
    return r;
}

namespace {
std::string Shortest(float v) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}
} // namespace

// canRender and drawOverlays have no flag and are left out; the constructor passes them through
// launch.tune.
std::vector<std::string> GameRuntime::Arguments(const RunConfig& config) {
    std::vector<std::string> a;
    if (config.headless) a.push_back("--headless");
    if (config.fixedClock) a.push_back("--fixed-clock");
    a.insert(a.end(), {"--seed", std::to_string(config.seed)});
    if (config.frames > 0) a.insert(a.end(), {"--frames", std::to_string(config.frames)});
    if (config.bot) a.push_back("--bot");
    if (config.botShop) a.push_back("--bot-shop");
    if (config.botTriple) a.push_back("--bot-triple");
    a.insert(a.end(), {"--bot-gauge", Shortest(config.botGauge)});
    a.insert(a.end(), {"--bot-continue", config.botContinue ? "yes" : "no"});
    // Zero is expressed by leaving the flag out, since --games accepts nothing below 1.
    if (config.games > 0) a.insert(a.end(), {"--games", std::to_string(config.games)});
    if (config.adsOff) a.push_back("--ads-off");
    if (config.startupTiming) a.push_back("--startup-timing");
    if (config.fullscreen) a.push_back("--fullscreen");
    if (!config.keyHints) a.push_back("--touch-screen");
    // Builds one comma-separated list of frame:name pairs; a key named K on frames 10 and 25 gives
    // "10:K,25:K". Keys without a name are skipped, and an empty list adds no flag.
    std::string keys;
    for (const auto& [frame, key] : config.keys)
        if (!KeyName(key).empty())
            keys += (keys.empty() ? "" : ",") + std::to_string(frame) + ":" + std::string(KeyName(key));
    if (!keys.empty()) a.insert(a.end(), {"--keys", keys});
    return a;
}

GameRuntime::GameRuntime(const RunConfig& config) {
    std::vector<std::string> args = Arguments(config);
    args.insert(args.begin(), "kestrune");
    // These pointers look into the strings of args, so args must be complete here and stay
    // untouched until AppInit returns.
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    Core::AppLaunch launch;
    launch.tune = [&config](Core::RuntimeConfig& rc) {
        rc.canRender = config.canRender;
        rc.drawOverlays = config.drawOverlays;
    };
    launch.printSummary = false;
    launch.start = false;
    if (Core::AppInit(_app, Setup(), static_cast<int>(argv.size()), argv.data(), launch) != Core::AppResult::Continue)
        throw std::runtime_error("the ball game cannot start (see the lines above)");
}

// Defined here because the header only declares AppState, and unique_ptr needs the full type to
// delete it.
GameRuntime::~GameRuntime() = default;

Host& GameRuntime::host() { return _app->runtime().host(); }
RenderSystem* GameRuntime::render() { return _app->runtime().render(); }
Core::Runtime& GameRuntime::runtime() { return _app->runtime(); }
Bot* GameRuntime::bot() { return _app->game<BallGameState>().bot; }

void GameRuntime::Start(int buildIndex) { _app->runtime().Start(buildIndex); }

bool GameRuntime::Step() { return Core::AppIterate(*_app) == Core::AppResult::Continue; }

// Blocks until Step returns false. After an earlier Start the buildIndex is ignored and the run
// goes on from where it stands.
RunResult GameRuntime::Run(int buildIndex) {
    if (!_app->runtime().started()) Start(buildIndex);
    while (Step()) {}
    return Result();
}

RunResult GameRuntime::Result() const {
    BallGameState& s = _app->game<BallGameState>();
    return ResultOf(s.bot, s.watch);
}

bool GameRuntime::SaveScreenshot(const std::string& path) { return _app->runtime().SaveScreenshot(path); }

} // namespace Kestrune::Game
