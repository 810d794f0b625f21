#include "game/GameSetup.h"

#include "game/GameRuntime.h"
#include "game/GameScene.h"

#include "engine/loop/Host.h"

#include <cmath>
#include <limits>

namespace Kestrune::Game {

namespace {
/// The bot's flags as the command line left them; one game per process.
RunConfig& BotFlags() {
    static RunConfig flags;
    return flags;
}
Bot*& TheBot() {
    static Bot* bot = nullptr;
    return bot;
}
/// A system of the run's host, so it lives on after it.
FieldWatch& Watch() {
    static FieldWatch watch;
    return watch;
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
    setup.addFlags = [](Core::CommandLine& cmd) {
        RunConfig& f = BotFlags();
        cmd.AddSwitch(
            "--bot",
            "play by itself through the pointer (meant for --headless:\nin a window it cannot close a full-screen ad)",
            [&f] { f.bot = true; });
        cmd.AddOption("--bot-gauge", "V", "the gauge value the bot holds, 0 to 1 (default 0)",
                      [&f](const std::string& v) -> std::string {
                          auto g = Core::CommandLine::Number(v, 0.f, 1.f);
                          if (!g) return "--bot-gauge takes a value from 0 to 1, not \"" + v + "\"";
                          f.botGauge = *g;
                          return {};
                      });
        cmd.AddOption("--bot-continue", "yes|no", "at the first game over take the video (default) or decline",
                      [&f](const std::string& v) -> std::string {
                          if (v != "yes" && v != "no") return "--bot-continue takes yes or no";
                          f.botContinue = v == "yes";
                          return {};
                      });
        cmd.AddSwitch("--bot-shop",
                      "with --bot: open the shop before every game and buy a skin\nwhen the coins are enough",
                      [&f] { f.botShop = true; });
        cmd.AddSwitch("--bot-triple", "with --bot: take the \u00d73 coins video at every game over",
                      [&f] { f.botTriple = true; });
        cmd.AddOption(
            "--games", "N", "with --bot and --headless: end after N games", [&f](const std::string& v) -> std::string {
                constexpr long long kMax = std::numeric_limits<int>::max();
                auto n = Core::CommandLine::Integer(v, 1, kMax);
                if (!n) return "--games takes a whole number from 1 to " + std::to_string(kMax) + ", not \"" + v + "\"";
                f.games = static_cast<int>(*n);
                return {};
            });
    };
    setup.firstSystems = [](Engine::Host& host) { host.AddSystem(&Watch()); };
    setup.configure = [](Core::Runtime& runtime, const Core::CommandLine::Options&) {
        TheBot() = SetUpGame(runtime, BotFlags());
    };
    setup.summary = [](Core::Runtime&, nlohmann::ordered_json& out) {
        const RunResult r = ResultOf(TheBot(), Watch());
        WriteCounters(r, out);
        out["timedOut"] = r.field.timedOut;
        out["escaped"] = r.field.escaped;
        out["maxStill"] = std::round(r.field.maxStill * 100.0) / 100.0;
        out["peakBalls"] = r.field.peakBalls;
        out["overlaps"] = r.field.overlaps;
        out["restPushes"] = r.field.restPushes;
        if (BotFlags().bot) out["games"] = r.games;
    };
    return setup;
}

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
