/*
 * Describes the ball game to the framework as a table of hooks, command-line flags included. The
 * hooks share one BallGameState, reached through the AppState they are given: the flag handlers
 * write its flags, configure reads them to set up the game and stores the bot, and the summary
 * reads the bot and the field watch. The flags therefore have to be parsed before configure runs.
 * A separate per-frame hook holds a fixed number of balls in play for measurements.
 */
#include "game/GameSetup.h"

#include "engine/core/SceneManager.h"
#include "engine/loop/Host.h"
#include "framework/core/CommandLine.h"
#include "game/BallLoad.h"
#include "game/GameManager.h"
#include "game/GameRuntime.h"
#include "game/GameScene.h"

#include <cmath>
#include <limits>

namespace Kestrune::Game {

namespace {
// The type asked for here must be the one that newState creates.
BallGameState& Of(Core::AppState& app) { return app.game<BallGameState>(); }

// The handlers keep references into the app's state, not into this function's locals, so they stay
// valid after it returns as long as that state lives. An option handler returns an empty string to
// accept its value, or the message that explains the refusal.
void AddFlags(Core::AppState& app, Core::CommandLine& cmd) {
    BallGameState& s = Of(app);
    RunConfig& f = s.flags;
    cmd.AddSwitch(
        "--bot",
        "play by itself through the pointer (meant for --headless:\nin a window it cannot close a full-screen ad)",
        [&f] { f.bot = true; });
    cmd.AddOption("--bot-gauge", "V", "the gauge value the bot holds, 0 to 1 (default 0)",
                  [&f](const std::string& v) -> std::string {
                      // Both bounds are accepted. A refused value such as 1.5 returns before the
                      // assignment and leaves botGauge as it was.
                      auto g = Core::CommandLine::Number(v, 0.f, 1.f);
                      if (!g) return "--bot-gauge takes a value from 0 to 1, not \"" + v + "\"";
                      f.botGauge = *g;
                      return {};
                  });
    cmd.AddOption("--bot-continue", "yes|no", "at the first game over take the video (default) or decline",
                  [&f](const std::string& v) -> std::string {
                      // The match is exact, so "Yes" is refused.
                      if (v != "yes" && v != "no") return "--bot-continue takes yes or no";
                      f.botContinue = v == "yes";
                      return {};
                  });
    cmd.AddSwitch("--bot-shop", "with --bot: open the shop before every game and buy a skin\nwhen the coins are enough",
                  [&f] { f.botShop = true; });
    cmd.AddSwitch("--bot-triple", "with --bot: take the \u00d73 coins video at every game over",
                  [&f] { f.botTriple = true; });
    cmd.AddOption(
        "--games", "N", "with --bot and --headless: end after N games", [&f](const std::string& v) -> std::string {
            // This upper bound is what makes the narrowing to int below lossless.
            constexpr long long kMax = std::numeric_limits<int>::max();
            auto n = Core::CommandLine::Integer(v, 1, kMax);
            if (!n) return "--games takes a whole number from 1 to " + std::to_string(kMax) + ", not \"" + v + "\"";
            f.games = static_cast<int>(*n);
            return {};
        });
    cmd.AddOption("--bench-balls", "N", "frame measurements: keep N balls in play from the game scene on",
                  [&s](const std::string& v) -> std::string {
                      // 0 is a real request here, to keep no balls; a negative benchBalls is what
                      // switches the measurement off.
                      auto n = Core::CommandLine::Integer(v, 0, 10000);
                      if (!n) return "--bench-balls takes a whole number from 0 to 10000, not \"" + v + "\"";
                      s.benchBalls = static_cast<int>(*n);
                      return {};
                  });
}

// Runs before each frame. benchStarted makes BeginBallLoad happen once, in the first call that
// finds the game scene active with its GameManager; the same call then goes on to KeepBalls.
void KeepTheBallLoad(Core::AppState& app) {
    BallGameState& s = Of(app);
    if (s.benchBalls < 0) return;
    if (!s.benchStarted && GameManager::instance && Engine::SceneManager::activeSceneBuildIndex() == kGameSceneIndex) {
        // The scene has run its first frame: its controller is there.
        BeginBallLoad();
        s.benchStarted = true;
    }
    // Depends on benchStarted alone, so the scene is not checked again once the load has begun.
    if (s.benchStarted) KeepBalls(s.benchBalls);
}
} // namespace

Core::GameSetup Setup() {
    Core::GameSetup setup;
    setup.product = "Kestrune";
    setup.version = "0.1.0";
    setup.program = "kestrune";
    setup.description = "Kestrune, a ball-drop game. Without options it opens the game in a window.";
    setup.helpFooter = "Keys in the window: Space or Return presses the highlighted control, Escape or P\n"
                       "pauses, M switches the sound, F11 fullscreen. Close the window (or QUIT GAME in the\n"
                       "pause panel) to quit.";
    setup.firstScene = kLoadingSceneIndex;
    setup.timedScene = kGameSceneIndex;
    setup.pauseOnFocusLoss = kPauseOnFocusLoss;
    setup.resumeOnRestore = kResumeOnRestore;
    // Each app gets a state of its own, so runs in one process do not share flags or a bot.
    setup.newState = [] { return std::make_unique<BallGameState>(); };
    setup.addFlags = AddFlags;
    // The host is given the address of the watch inside the state, so the state must not move or
    // go away while the host uses it.
    setup.firstSystems = [](Core::AppState& app, Engine::Host& host) { host.AddSystem(&Of(app).watch); };
    setup.configure = [](Core::AppState& app) {
        BallGameState& s = Of(app);
        // No keyboard: the pause panel lists no keys.
        if (app.options().touchScreen) s.flags.keyHints = false;
        // The flags are handed over as they stand now, which is why keyHints is settled first.
        // GameRuntime sends a false keyHints as --touch-screen, and it turns back into false
        // above. The stored bot is null without --bot.
        s.bot = SetUpGame(app.runtime(), s.flags);
    };
    setup.beforeFrame = KeepTheBallLoad;
    // An ordered_json keeps the order of insertion, so moving these lines changes the order of the
    // printed keys.
    setup.summary = [](Core::AppState& app, nlohmann::ordered_json& out) {
        BallGameState& s = Of(app);
        const RunResult r = ResultOf(s.bot, s.watch);
        WriteCounters(r, out);
        out["timedOut"] = r.field.timedOut;
        out["escaped"] = r.field.escaped;
        // Rounded to two decimals: 1.236 becomes 123.6, then 124, then 1.24.
        out["maxStill"] = std::round(r.field.maxStill * 100.0) / 100.0;
        out["peakBalls"] = r.field.peakBalls;
        out["overlaps"] = r.field.overlaps;
        out["restPushes"] = r.field.restPushes;
        // Present only in bot runs; without a bot the count would be a meaningless 0.
        if (s.flags.bot) out["games"] = r.games;
    };
    setup.pageState = WritePageState;
    return setup;
}

// Writes the game's counters alone; frames, scene, seconds and the field report are left to the
// caller.
void WriteCounters(const RunResult& r, nlohmann::ordered_json& out) {
    out["point"] = r.point;
    out["curBall"] = r.curBall;
    out["playball"] = r.playball;
    out["bestPoint"] = r.bestPoint;
    out["isGameStart"] = r.isGameStart;
    out["gameOver"] = r.gameOver;
    out["balls"] = r.balls;
    out["coins"] = r.coins;
    out["skin"] = r.skin;
}

} // namespace Kestrune::Game
