#pragma once
#include "engine/core/Math.h"
#include "engine/physics/PoseChain.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class b2Body;

namespace Kestrune::Engine {

class Collider2D;
class GameObject;
class RigidBody2D;

/// Where a body lives among Physics2D's Box2D worlds (see Physics2D::SetSplitLayer).
enum class BodyPlacement : std::uint8_t {
    Shared, ///< static or kinematic: `body` in the first world, `copies` in the others
    Home,   ///< dynamic, in the first world only
    Split,  ///< dynamic, of the split layer: in world `world` only
};

/// Physics2D's record of one Box2D body: the object whose pose it takes, the
/// component that asked for it (null for the implicit static body of a collider
/// without a rigid body), and its shapes. Owned by Physics2D; components point at it
/// while they are registered.
struct PhysicsBody {
    // What the per-step passes read comes first, so that one or two cache lines
    // of a record serve both of them.
    GameObject* owner = nullptr;
    /// Owner and its ancestors.
    PoseChain chain;
    b2Body* body = nullptr;
    /// Position and angle (radians) last written to, or read from, the transform.
    float x = 0.f, y = 0.f, angle = 0.f;
    /// Colliders on descendants of the owner, whose offset within the body may change.
    int childColliders = 0;
    /// Box2D's type is static (nothing to write back).
    bool isStatic = false;
    /// A kinematic body moving toward its transform during this step.
    bool driven = false;
    BodyPlacement placement = BodyPlacement::Home;
    int world = 0;
    /// The same static or kinematic body in every world after the first.
    std::vector<b2Body*> copies;

    RigidBody2D* rigidBody = nullptr;
    std::vector<Collider2D*> colliders;
    /// World scale the shapes were built for.
    Vector2 scale{1.f, 1.f};
    std::size_t index = 0; ///< in Physics2D's list of bodies

    /// Calls `f` with the body and each of its copies: whatever changes one changes all.
    template <class F>
    void ForEach(F&& f) const {
        f(body);
        for (b2Body* copy : copies) f(copy);
    }
};

} // namespace Kestrune::Engine
