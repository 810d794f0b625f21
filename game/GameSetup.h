#pragma once
#include "framework/core/GameMain.h"

namespace Kestrune::Game {

/// The ball game as Core::RunGame runs it: the product "Kestrune", the binary
/// "kestrune", the bot's flags (--bot, --bot-gauge V, --bot-continue yes|no,
/// --games N), SetUpGame, and the run's counters in the headless summary line.
Core::GameSetup Setup();

} // namespace Kestrune::Game
