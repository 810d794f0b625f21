#pragma once
#include "engine/core/Math.h"
#include "engine/core/Prefab.h"
#include "engine/platform/HostContext.h"
#include "engine/sequence/Sequence.h"

namespace Kestrune::Engine {
class Slider;
}

namespace Kestrune::Game {

/// The launcher at the top of the field: one ball every `maxTime` seconds while
/// play runs, the bursts that buff zones grant, and the game-over test.
class BallSpawner : public Engine::Behaviour {
public:
    static inline Engine::ContextValue<BallSpawner*> instance; ///< per host (see Engine::HostContext)

    const Engine::Prefab* ballPref = nullptr;
    float maxTime = 1.2f;
    float waitTime = 0.f;
    float ballPower = 8.7f;
    float basicPower = 8.7f;
    float p_value = 0.f;
    bool isTouch = false;
    Engine::Slider* slider = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void BallSpawn();
    void Touch();
    void PowerControl(float value);
    void CreateBall(int index, Engine::Vector2 CrPos);

    /// Balls promised by bursts that are not created yet (they already count in
    /// `playball`).
    int pendingBurstBalls() const { return _pendingBurst; }

    /// The nearest place around `p` where a new ball touches no solid collider
    /// (another ball, a pin), or `p` itself when there is none close by.
    static Engine::Vector2 FreePlaceNear(Engine::Vector2 p);

private:
    Engine::Sequence DelayBetweenSpawn(int multiple, Engine::Vector2 pos);
    int _pendingBurst = 0;
};

} // namespace Kestrune::Game
