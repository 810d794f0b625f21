#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsBody.h"

#include <cstdint>
#include <vector>

class b2Fixture;

namespace Kestrune::Engine {

class Physics2D;
class RigidBody2D;

/// Receives the convex pieces of a collider, in the body's frame (metres).
/// Physics2D turns each piece into one Box2D fixture and drops degenerate ones.
class ColliderShapeSink {
public:
    virtual ~ColliderShapeSink() = default;
    virtual void Circle(Vector2 center, float radius) = 0;
    /// A convex polygon of 3 to 8 points, either winding.
    virtual void Polygon(const Vector2* points, int count) = 0;
    /// A two-sided segment.
    virtual void Edge(Vector2 a, Vector2 b) = 0;
    /// A one-sided chain of segments through `count` points (at least 2, or 3 for
    /// a loop), each point farther than Box2D's linear slop from the one before.
    /// It collides only on the right of its direction of travel, and smoothly: a
    /// body sliding along it never catches on a joint.
    virtual void Chain(const Vector2* points, int count, bool loop) = 0;
};

/// A shape that takes part in contacts. It belongs to the nearest RigidBody2D on
/// its object or above it; without one it is a static shape on its own object.
/// The shape follows the object's world transform, scale included (lossyScale),
/// so a collider on a child sits at the child's offset within the body.
///
/// Contacts reach the behaviours of the collider's object and, when different, of
/// the body's object, with the other collider as argument.
class Collider2D : public Component {
public:
    ~Collider2D() override;

    /// A trigger is a sensor: it reports OnTrigger* contacts and never blocks.
    bool isTrigger() const { return _isTrigger; }
    void SetTrigger(bool trigger);
    /// Box2D mixes two frictions as sqrt(a·b) and two bouncinesses as max(a, b).
    float friction() const { return _friction; }
    void SetFriction(float friction);
    float bounciness() const { return _bounciness; }
    void SetBounciness(float bounciness);

    /// Collision layers: this collider is in the categories `category` and meets
    /// a collider B only when (category & B.mask) and (B.category & mask) are both
    /// non-zero. Defaults: category 1, mask all.
    std::uint16_t categoryBits() const { return _category; }
    std::uint16_t maskBits() const { return _mask; }
    void SetCollisionLayers(std::uint16_t category, std::uint16_t mask);

    /// Shift of the shape in the object's own (unscaled-by-parent) units.
    Vector2 offset() const { return _offset; }
    void SetOffset(Vector2 offset);

    /// The body this collider is a shape of, or null (a static collider, or not in
    /// a physics world).
    RigidBody2D* attachedRigidbody() const;
    /// True while the collider has shapes in a physics world.
    bool isSimulated() const { return !_fixtures.empty(); }

protected:
    /// Calls the sink with the shape's pieces. `toBody` maps a point in the
    /// object's local units to the body's frame in metres.
    virtual void BuildShapes(const Affine2D& toBody, ColliderShapeSink& sink) const = 0;
    /// Subclasses call this when their geometry changed: the shapes are rebuilt.
    void ShapeChanged();

    void OnActivated() override;
    void OnDeactivated() override;
    void OnDestroyed() override;

private:
    friend class Physics2D;
    friend class ContactTracker;
    bool _isTrigger = false;
    float _friction = 0.4f;
    float _bounciness = 0.f;
    std::uint16_t _category = 0x0001;
    std::uint16_t _mask = 0xFFFF;
    Vector2 _offset{};

    Physics2D* _physics = nullptr; ///< set while registered (attached, or waiting for a body)
    PhysicsBody* _body = nullptr;
    std::vector<b2Fixture*> _fixtures;
    /// For a collider below its body's object: the transforms between the two, to
    /// notice when its place within the body changes.
    PoseChain _chain;
};

} // namespace Kestrune::Engine
