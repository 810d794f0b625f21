#pragma once
#include "framework/core/GameSetup.h"

namespace Minimal {

constexpr int kLoadingScene = 0;
constexpr int kGameScene = 1;

/// The game's part of the start-up: its state, its table, its two scenes, its own
/// flag (--autoplay) and its fields of the headless summary line.
Kestrune::Core::GameSetup Setup();

} // namespace Minimal
