#pragma once
#include "PopGame.h"

#include "engine/core/Object.h"
#include "framework/core/GameSetup.h"

namespace Minimal {

/// What the game keeps for a run, in the run's app state (Core::AppState::game):
/// its flag and a handle on the game scene's controller, which is null once the
/// scene is gone.
struct MinimalState : Kestrune::Core::GameState {
    bool autoplay = false; ///< --autoplay
    Kestrune::Engine::Ref<PopGame> game;
};

} // namespace Minimal
