#pragma once
#include "framework/core/GameMain.h"
#include "game/GameRuntime.h"

#include <nlohmann/json.hpp>

namespace Kestrune::Game {

/// The ball game as Core::RunGame runs it: the product "Kestrune", the binary
/// "kestrune", the bot's flags (--bot, --bot-gauge V, --bot-continue yes|no,
/// --bot-shop, --bot-triple, --games N), SetUpGame, and the run's counters in the headless summary line.
Core::GameSetup Setup();

/// The game's counters as the headless summary line and the web page's state give
/// them: "point", "curBall", "playball", "bestPoint", "isGameStart", "gameOver",
/// "balls", "coins", "skin".
void WriteCounters(const RunResult& r, nlohmann::ordered_json& out);

} // namespace Kestrune::Game
