#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Kestrune::Engine {
class GameObject;
class Text;
} // namespace Kestrune::Engine

namespace Minimal {

/// The game scene's controller: drops a wave of balls from the "Targets" table,
/// pops the ball under a tap (a physics point query) for its points, keeps the best
/// score in the preferences ("BestScore"), and drops the next wave when a wave is
/// cleared. With `autoplay` it taps the lowest ball twice a second by itself.
class PopGame : public Kestrune::Engine::Behaviour {
public:
    int score = 0;
    int best = 0;
    int waves = 0;
    bool autoplay = false;
    Kestrune::Engine::Text* scoreText = nullptr;
    Kestrune::Engine::Text* bestText = nullptr;

    void Start() override;
    void Update() override;

    /// Pops the ball under a screen point, if there is one.
    bool TapAt(Kestrune::Engine::Vector2 screen);

private:
    void DropWave();
    void Pop(Kestrune::Engine::GameObject* ball, int points);
    void ShowScore();
    void AutoTap();

    float _autoTimer = 0.f;
    bool _release = false;
};

} // namespace Minimal
