/*
 * Times how long a ball's body has stayed slow and, once the wait is full, pushes it and starts
 * timing again.
 */
#include "game/RestBreaker.h"

#include "engine/core/GameObject.h"
#include "engine/loop/Time.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/platform/Random.h"

namespace Kestrune::Game {

using namespace Engine;

void RestBreaker::FixedUpdate() {
    if (!_body) _body = gameObject()->GetComponent<RigidBody2D>();
    if (!_body || disabled.value()) return;
    const Vector2 v = _body->velocity();
    if (v.x * v.x + v.y * v.y >= kStillSpeed * kStillSpeed) {
        _still = 0.f;
        return;
    }
    _still += Time::fixedDeltaTime();
    if (_still < kPatience) return;
    _still = 0.f;
    ++pushes.value();
    const float side = Random::Range(0, 2) == 0 ? -1.f : 1.f;
    // Times mass as an impulse, so a ball of any weight gains 0.8 m/s sideways and 0.4 up.
    _body->AddForce(Vector2{side * kPush, kPush * 0.5f} * _body->mass(), ForceMode2D::Impulse);
}

} // namespace Kestrune::Game
