#pragma once
#include "engine/core/Component.h"
#include "game/FieldWatch.h"

namespace Kestrune::Engine {
class RigidBody2D;
}

namespace Kestrune::Game {

/// On every ball: a ball that has stood still for `kPatience` seconds gets a small
/// push sideways. The field's surfaces are shaped so that nothing holds a ball,
/// but a ball can still land dead centre on a pin, or come to lie in a heap of
/// others; without this it would wait there for the 15 s rule.
class RestBreaker : public Engine::Behaviour {
public:
    /// Slower than this (m/s) counts as standing still, as the field watch counts it.
    static constexpr float kStillSpeed = FieldWatch::kStillSpeed;
    static constexpr float kPatience = 1.f;
    /// The push: a change of velocity of this much (m/s), left or right at random, a little up.
    static constexpr float kPush = 0.8f;

    void FixedUpdate() override;

private:
    Engine::RigidBody2D* _body = nullptr;
    float _still = 0.f;
};

} // namespace Kestrune::Game
