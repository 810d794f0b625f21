#pragma once
#include "Dodge.h"

#include "engine/core/Object.h"
#include "framework/core/GameSetup.h"

namespace Dodge {

/// What the game keeps for a process's run, in its app state: its flags and its
/// counters (the summary line and the page read them after the scene is gone).
struct DodgeState : Kestrune::Core::GameState {
    bool autoplay = false; ///< --autoplay
    int startLives = 3;    ///< --lives N
    int lives = 3;
    int score = 0;
    int best = 0;
    int runs = 0;
    int dodged = 0; ///< blocks that passed, over every run
};

constexpr int kLoadingScene = 0;
constexpr int kGameScene = 1;

/// The game for the app lifecycle: "Dodge", its state, its table, its two scenes,
/// its flags (--autoplay, --lives N), its analytics event ("dodge_run_end"), and its
/// counters in the headless summary line and the page's state.
Kestrune::Core::GameSetup Setup();

} // namespace Dodge
