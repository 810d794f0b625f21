#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/HostContext.h"
#include "game/GameUi.h"

#include <cstdint>

namespace Kestrune::Game {

/// What the game-over screen and the HUD say beyond the counters: the "NEW BEST!"
/// badge, why continue is not available, the reward after a video, the fade to
/// the next game, and the game-over sound. The controller tells it what happened;
/// it lives with its scene.
class GameFeedback : public Engine::Behaviour {
public:
    static inline Engine::ContextValue<Engine::Ref<GameFeedback>> instance; ///< per host (see Engine::HostContext)
    GameUi ui;

    void Awake() override;
    void Start() override;
    void Update() override;

    /// Every frame of a game over; the first one of each plays the sound and shows
    /// the badge when the score beat the best from before this game.
    void GameOverFrame(bool newBest);
    /// The video did not pay out (an AdManager code other than REWARED): continue
    /// stays on screen, greyed, with the reason.
    void ContinueRefused(std::int32_t code);
    /// The video paid out: "+9 BALLS" until play comes back.
    void ContinueRewarded();
    /// Retry was pressed: the screen fades to the next game.
    void RetryStarted();

    /// The reason shown under the continue control for an AdManager code.
    static const char* RefusalReason(std::int32_t code);

private:
    bool _overShown = false;
    float _badgeTime = 0.f;
};

} // namespace Kestrune::Game
