#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/sequence/Sequence.h"

#include <vector>

namespace Kestrune::Engine {
class RigidBody2D;
}

namespace Kestrune::Game {

/// Every ball: turns its contacts, told apart by the other object's tag, into game
/// events (cup, exits, bottom strip, buff zones, walls) and removes itself after 15 s.
class BallBasic : public Engine::Behaviour {
public:
    bool isOut = false;
    /// Faster than this (m/s), a ball's contacts with other balls are found by
    /// their time of impact.
    static constexpr float kFastSpeed = 5.f;

    void Start() override;
    void OnTriggerEnter2D(Engine::Collider2D* other) override;
    void OnTriggerStay2D(Engine::Collider2D* other) override;
    void OnCollisionEnter2D(Engine::Collider2D* other) override;
    void OnCollisionStay2D(Engine::Collider2D* other) override;
    void FixedUpdate() override;

    /// Live balls in the current world (the headless counters, tests).
    static int CountLive();
    /// The 15 s rule removed this ball (readable until the end of that frame).
    bool timedOut() const { return _timedOut; }

private:
    Engine::Sequence BallDestroy();
    void Remove();
    void WallRule(Engine::Collider2D* other);
    Engine::RigidBody2D* Body();
    void NoteBall(Engine::Collider2D* other);
    bool _timedOut = false;
    /// What the last step's contacts left for the floor rule: whether the floor
    /// set this ball going, and the balls it touched.
    bool _floored = false;
    std::vector<Engine::Ref<Engine::RigidBody2D>> _touching;
    Engine::RigidBody2D* _body = nullptr;
};

} // namespace Kestrune::Game
