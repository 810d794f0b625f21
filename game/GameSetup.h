#pragma once
#include "framework/core/AppState.h"
#include "framework/core/GameSetup.h"
#include "game/FieldWatch.h"
#include "game/GameRuntime.h"

#include <nlohmann/json.hpp>

namespace Kestrune::Game {

class Bot;

/// The ball game's part of a run's app state: the bot's flags as the command line
/// left them, the bot, the field watch (a system of the run's host, so it lives
/// here, beyond the host), and the ball load of the frame measurements.
struct BallGameState : Core::GameState {
    RunConfig flags;
    Bot* bot = nullptr;
    FieldWatch watch;
    int benchBalls = -1; ///< >= 0: keep this many balls in play from the game scene on
    bool benchStarted = false;
};

/// The ball game as the app lifecycle runs it: the product "Kestrune", the binary
/// "kestrune", the bot's flags (--bot, --bot-gauge V, --bot-continue yes|no,
/// --bot-shop, --bot-triple, --games N), the frame measurements' --bench-balls N,
/// SetUpGame, the run's counters in the headless summary line and its controls for
/// the browser page.
Core::GameSetup Setup();

/// The game's counters as the headless summary line and the web page's state give
/// them: "point", "curBall", "playball", "bestPoint", "isGameStart", "gameOver",
/// "balls", "coins", "skin".
void WriteCounters(const RunResult& r, nlohmann::ordered_json& out);

/// What the browser page reads of the game: the counters, the panels, and under
/// "targets" the centres of its controls in screen pixels (null where one is not
/// on screen).
void WritePageState(Core::AppState& app, nlohmann::ordered_json& out);

} // namespace Kestrune::Game
