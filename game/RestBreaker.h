#pragma once
#include "engine/core/Component.h"
#include "engine/platform/HostContext.h"
#include "game/FieldWatch.h"

namespace Kestrune::Engine {
class RigidBody2D;
}

namespace Kestrune::Game {

/// On every ball, a safety net: a ball that has stood still for `kPatience`
/// seconds gets a small push sideways. The field is shaped so that nothing holds
/// a ball (no gap that one or two balls can wedge in, no flat top), so this
/// should all but never fire; the field watch counts every push it gives.
class RestBreaker : public Engine::Behaviour {
public:
    /// Slower than this (m/s) counts as standing still, as the field watch counts it.
    static constexpr float kStillSpeed = FieldWatch::kStillSpeed;
    static constexpr float kPatience = 3.f;
    /// The push: a change of velocity of this much (m/s), left or right at random, a little up.
    static constexpr float kPush = 0.8f;

    /// Pushes given so far in this environment.
    static inline Engine::ContextValue<long long> pushes;
    /// Off, balls are left where they lie (the field tests, which must see a trap).
    static inline Engine::ContextValue<bool> disabled;

    void FixedUpdate() override;

private:
    Engine::RigidBody2D* _body = nullptr;
    float _still = 0.f;
};

} // namespace Kestrune::Game
