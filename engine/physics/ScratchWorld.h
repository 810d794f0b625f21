#pragma once
#include "engine/core/Math.h"

#include <memory>

class b2World;
class b2Body;

namespace Kestrune::Engine {

class Collider2D;

/// A small Box2D world of its own, apart from the host's physics: for asking what
/// one body would do among some of the scene's solid shapes (where a launch goes,
/// for an aiming cue) without touching the real world or raising any contact.
///
///     ScratchWorld w(physics.gravity());
///     w.AddStatic(domeCollider);
///     w.SetProbe({...}); w.ApplyImpulse({0, 9});
///     for (...) { w.Step(dt); path.push_back(w.probePosition()); }
///
/// Shapes are copied as they are when added (world pose, scale included);
/// triggers are left out. Main thread, or any thread that owns the object.
class ScratchWorld {
public:
    /// The moving body: a circle with the settings of a RigidBody2D and its collider.
    struct Probe {
        Vector2 position;
        float radius = 0.5f;
        float mass = 1.f;
        float friction = 0.4f;
        float bounciness = 0.f;
        float linearDrag = 0.f;
        float angularDrag = 0.05f;
    };

    explicit ScratchWorld(Vector2 gravity);
    ~ScratchWorld();
    ScratchWorld(const ScratchWorld&) = delete;
    ScratchWorld& operator=(const ScratchWorld&) = delete;

    /// A still copy of the collider's solid shapes where the collider is now.
    void AddStatic(const Collider2D& collider);
    /// Puts the probe (again) at rest at its position; the one before goes.
    void SetProbe(const Probe& probe);
    void ApplyImpulse(Vector2 impulse);
    /// One step with the solver settings of Physics2D.
    void Step(float dt, int velocityIterations = 8, int positionIterations = 3);

    Vector2 probePosition() const;
    Vector2 probeVelocity() const;
    /// The probe touches one of the still shapes.
    bool probeTouching() const;

private:
    std::unique_ptr<b2World> _world;
    b2Body* _ground = nullptr;
    b2Body* _probe = nullptr;
};

} // namespace Kestrune::Engine
