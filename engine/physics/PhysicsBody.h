#pragma once
#include "engine/core/Math.h"

#include <cstddef>
#include <vector>

class b2Body;

namespace Kestrune::Engine {

class Collider2D;
class GameObject;
class RigidBody2D;
class Transform;

/// The local values of one transform in a chain, as they were when the body and
/// its transform last agreed. Comparing these needs no trigonometry, which keeps
/// the per-step check of hundreds of resting pins cheap.
struct PoseLevel {
    const Transform* transform = nullptr;
    float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f;
};

/// Physics2D's record of one Box2D body: the object whose pose it takes, the
/// component that asked for it (null for the implicit static body of a collider
/// without a rigid body), and its shapes. Owned by Physics2D; components point at it
/// while they are registered.
struct PhysicsBody {
    b2Body* body = nullptr;
    GameObject* owner = nullptr;
    RigidBody2D* rigidBody = nullptr;
    std::vector<Collider2D*> colliders;
    /// Owner and its ancestors, innermost first.
    std::vector<PoseLevel> chain;
    /// World scale the shapes were built for.
    Vector2 scale{1.f, 1.f};
    /// Position and angle (radians) last written to, or read from, the transform.
    float x = 0.f, y = 0.f, angle = 0.f;
    std::size_t index = 0; ///< in Physics2D's list of bodies
    /// Colliders on descendants of the owner, whose offset within the body may change.
    int childColliders = 0;
    /// A kinematic body moving toward its transform during this step.
    bool driven = false;
};

} // namespace Kestrune::Engine
