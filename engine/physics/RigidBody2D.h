#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Kestrune::Engine {

class Physics2D;
struct PhysicsBody;

/// How a body moves: by forces and contacts, by its transform (pushing dynamic
/// bodies out of the way), or not at all.
enum class RigidbodyType2D { Dynamic, Kinematic, Static };

/// `Force` acts over the next physics step (its effect on velocity is F / m · dt);
/// `Impulse` changes velocity at once by J / m.
enum class ForceMode2D { Force, Impulse };

/// Puts its object under the physics world. The colliders on the object and on its
/// children (down to a child with its own body) become the shapes of this body;
/// the body's pose is the object's world position and z rotation.
///
/// Every setting may be changed at any time; while the object is inactive (or no
/// Physics2D runs) the values are kept and applied when the body is made.
class RigidBody2D : public Component {
public:
    RigidBody2D() = default;
    ~RigidBody2D() override;

    RigidbodyType2D bodyType() const { return _type; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return _type == RigidbodyType2D::Kinematic; }

    /// Mass in kilograms, whatever the colliders' areas (default 1). A value that
    /// is not positive is refused with an error line.
    float mass() const { return _mass; }
    void SetMass(float kilograms);
    float gravityScale() const { return _gravityScale; }
    void SetGravityScale(float scale);
    /// Linear and angular damping (per second), as Box2D applies them.
    float drag() const { return _drag; }
    void SetDrag(float drag);
    float angularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    bool freezeRotation() const { return _freezeRotation; }
    void SetFreezeRotation(bool freeze);
    /// Box2D puts a body that has hardly moved for half a second to sleep, and a
    /// sleeping body stays where it is until something wakes it: off, it never sleeps.
    bool sleepingAllowed() const { return _sleepingAllowed; }
    void SetSleepingAllowed(bool allowed);
    /// Continuous collision against other dynamic bodies too (not only static ones).
    bool isBullet() const { return _bullet; }
    void SetBullet(bool bullet);

    /// Metres per second. For a kinematic body this is its own motion; while its
    /// transform is being moved the body follows the transform instead.
    Vector2 velocity() const;
    void SetVelocity(Vector2 velocity);
    /// Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    /// Dynamic bodies only (others ignore it, as does a body not in a world).
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);

    /// The body's world position and z rotation (degrees); the transform's while
    /// the body does not exist.
    Vector2 position() const;
    float rotation() const;
    bool IsAwake() const;
    void WakeUp();

    /// True while a physics world holds a body for this component.
    bool isSimulated() const { return _body != nullptr; }

protected:
    void OnActivated() override;
    void OnDeactivated() override;
    void OnDestroyed() override;

private:
    friend class Physics2D;
    RigidbodyType2D _type = RigidbodyType2D::Dynamic;
    float _mass = 1.f;
    float _gravityScale = 1.f;
    float _drag = 0.f;
    float _angularDrag = 0.05f;
    bool _freezeRotation = false;
    bool _sleepingAllowed = true;
    bool _bullet = false;
    // Kept for a body that does not exist yet, and as a kinematic body's own motion.
    Vector2 _velocity{};
    float _angularVelocity = 0.f; ///< degrees per second

    Physics2D* _physics = nullptr;
    PhysicsBody* _body = nullptr;
};

} // namespace Kestrune::Engine
