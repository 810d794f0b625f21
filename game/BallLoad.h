#pragma once
// A steady load for frame-cost measurements: `count` balls kept in play. Balls that
// leave are replaced at random points over the field, and the game never ends.
// Shared by the desktop benchmark (bench/web_frame.cpp) and the browser build's
// measurement mode (--bench-balls), so both time the same scene.
#include "engine/core/Prefab.h"
#include "engine/platform/Random.h"
#include "game/BallBasic.h"
#include "game/BallSpawner.h"
#include "game/GameAssets.h"
#include "game/GameManager.h"

namespace Kestrune::Game {

/// Starts the game with no launches of its own (the load places the balls). The
/// game scene must have run a frame.
inline void BeginBallLoad() {
    GameManager* gm = GameManager::instance;
    gm->ClickToStart();
    gm->curBall = 0;
}

/// Tops the field up to `count` balls; call before each frame.
inline void KeepBalls(int count) {
    using namespace Kestrune::Engine;
    GameManager* gm = GameManager::instance;
    if (!gm || !BallSpawner::instance) return;
    for (int i = BallBasic::CountLive(); i < count; ++i) {
        Vector3 p{Random::Range(-5.f, 5.f), Random::Range(-6.f, 7.f), 0.f};
        Instantiate(GameAssets::Get().ball, p, 0.f, BallSpawner::instance->gameObject());
    }
    gm->playball = count;
    gm->curBall = 1; // never game over
}

} // namespace Kestrune::Game
