#pragma once
#include "engine/core/Component.h"
#include "engine/sequence/Sequence.h"

namespace Kestrune::Engine {
class RigidBody2D;
}

namespace Kestrune::Game {

/// Every ball: turns its contacts, told apart by the other object's tag, into game
/// events (cup, exits, bottom strip, buff zones, walls) and removes itself after 15 s.
class BallBasic : public Engine::Behaviour {
public:
    bool isOut = false;

    void Start() override;
    void OnTriggerEnter2D(Engine::Collider2D* other) override;
    void OnTriggerStay2D(Engine::Collider2D* other) override;
    void OnCollisionEnter2D(Engine::Collider2D* other) override;
    void OnCollisionStay2D(Engine::Collider2D* other) override;

    /// Live balls in the current world (the headless counters, tests).
    static int CountLive();
    /// The 15 s rule removed this ball (readable until the end of that frame).
    bool timedOut() const { return _timedOut; }

private:
    Engine::Sequence BallDestroy();
    void Remove();
    void WallRule(Engine::Collider2D* other);
    Engine::RigidBody2D* Body();
    bool _timedOut = false;
    Engine::RigidBody2D* _body = nullptr;
};

} // namespace Kestrune::Game
