#pragma once
#include "engine/core/Math.h"
#include "engine/loop/HostSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class b2World;
class b2Body;
class b2Fixture;
class b2Shape;
struct b2BodyDef;
struct b2Transform;

namespace Kestrune::Engine {

class Collider2D;
class ContactTracker;
class SplitWorlds;
class GameObject;
class RigidBody2D;
class Transform;
struct PhysicsBody;
enum class BodyPlacement : std::uint8_t;

/// Where a ray met a collider.
struct RaycastHit2D {
    Collider2D* collider = nullptr; ///< null: no hit
    Vector2 point;                  ///< world metres
    Vector2 normal;                 ///< unit, facing the ray's origin
    float distance = 0.f;           ///< metres from the origin
    float fraction = 0.f;           ///< of the ray's length
    explicit operator bool() const { return collider != nullptr; }
};

/// The 2D physics world of a host: the one owner of the Box2D world.
///
/// Construct it after the host and keep it alive while the host runs:
///     Engine::Host host(config);
///     Engine::Physics2D physics(host);   // adds itself to the host's systems
/// It becomes `Physics2D::Current()` for its lifetime; rigid bodies and colliders
/// join it when their objects become active (those already active when it is
/// made join at once) and leave it when deactivated or destroyed.
///
/// Each fixed step (after every FixedUpdate): bodies whose transforms were moved
/// follow them (static ones jump, kinematic ones get the velocity that reaches the
/// new pose in this step, so they push what is in the way; dynamic ones jump and
/// keep their velocity), the world steps, dynamic bodies write their pose back to
/// their transforms, and the step's contacts are dispatched (see ContactTracker).
class Physics2D : public HostSystem {
public:
    explicit Physics2D(Host& host);
    ~Physics2D() override;
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    /// The most recently made Physics2D that still lives, or null.
    static Physics2D* Current();

    /// The version of the Box2D library linked in, "major.minor.revision" (logged
    /// once per process when the first Physics2D is made, so that every build says
    /// which one it runs).
    static std::string LibraryVersion();

    Vector2 gravity() const;
    /// Metres per second squared; (0, -9.81) by default.
    void SetGravity(Vector2 gravity);
    /// Box2D's solver iterations per step.
    int velocityIterations = 8;
    int positionIterations = 3;
    /// Box2D's continuous collision of moving bodies against static and kinematic
    /// ones (on by default). Its time-of-impact pass rescans the contact list for
    /// every impact, so with many moving bodies it grows much faster than linearly;
    /// a scene whose walls and obstacles are thick enough for one step of its
    /// fastest body can switch it off.
    bool continuousPhysics() const;
    void SetContinuousPhysics(bool on);

    /// Bodies that never meet each other need not share a broad phase. Box2D finds
    /// candidate pairs among every overlapping pair of shapes, even those its
    /// filter then drops, so a crowd of bodies that pass through one another costs
    /// more per body the denser it gets. With a split layer, dynamic bodies whose
    /// colliders are all in `category` and whose masks leave it out are spread
    /// over several Box2D worlds of at most `bodiesPerWorld` each; every static
    /// and kinematic body is copied into each world, so they meet those as before
    /// (see SplitWorlds). Other dynamic bodies live in the first world only: use it
    /// for a layer whose bodies meet only static and kinematic ones (balls of a pin
    /// field that pass through each other, as in the game frame benchmark's stress
    /// case). Bodies made from now on follow it; 0 switches it off.
    void SetSplitLayer(std::uint16_t category, int bodiesPerWorld = 256);
    std::size_t worldCount() const;

    // --- queries ---
    // Over Box2D's own queries (its broad phase, then the exact shapes). They see
    // the bodies where the last step left them, or where they were made since; a
    // transform moved after the step counts from the next one. `layerMask` is
    // matched against each collider's category bits. A collider is reported once,
    // however many shapes or Box2D worlds it spans; lists are in the order the
    // colliders were made, so a seeded run gives the same answers. Main thread, not
    // from inside a step.

    /// Triggers (sensors) are found by the queries; off, only solid colliders are.
    bool queriesHitTriggers = true;
    /// The first collider (in creation order) whose shape contains `point`, or null.
    Collider2D* OverlapPoint(Vector2 point, std::uint16_t layerMask = 0xFFFF) const;
    std::vector<Collider2D*> OverlapPointAll(Vector2 point, std::uint16_t layerMask = 0xFFFF) const;
    /// Colliders whose shapes overlap the circle; none for a radius that is not positive.
    Collider2D* OverlapCircle(Vector2 center, float radius, std::uint16_t layerMask = 0xFFFF) const;
    std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius, std::uint16_t layerMask = 0xFFFF) const;
    /// Colliders whose shapes overlap the box of `size` centred on `center`,
    /// turned by `angle` degrees; none for a size that is not positive.
    std::vector<Collider2D*> OverlapBoxAll(Vector2 center, Vector2 size, float angle = 0.f,
                                           std::uint16_t layerMask = 0xFFFF) const;
    /// The nearest collider along the ray from `origin` in `direction` (any length
    /// but zero) for at most `distance` metres (capped at 100 km); no hit for a zero
    /// direction or a distance that is not positive. A ray that starts inside a
    /// shape does not hit that shape (Box2D's rule).
    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = 1e5f,
                         std::uint16_t layerMask = 0xFFFF) const;
    /// Every collider the ray meets, each at its nearest point, nearest first.
    std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = 1e5f,
                                         std::uint16_t layerMask = 0xFFFF) const;

    void FixedStep(float dt) override;

    std::size_t bodyCount() const { return _bodies.size(); }
    std::size_t touchingPairCount() const;
    long long stepCount() const { return _steps; }

private:
    friend class RigidBody2D;
    friend class Collider2D;

    // Registration, from the components' engine hooks.
    void AddRigidBody(RigidBody2D* rb);
    void RemoveRigidBody(RigidBody2D* rb);
    void AddCollider(Collider2D* c);
    void RemoveCollider(Collider2D* c);
    void RebuildCollider(Collider2D* c);
    void ChangeBodyType(RigidBody2D* rb);
    void ApplyMass(PhysicsBody* b);

    PhysicsBody* EnsureBody(RigidBody2D* rb);
    PhysicsBody* CreateBody(GameObject* owner, RigidBody2D* rb);
    /// Moves a body whose type or colliders changed to the worlds it now belongs in.
    void CheckPlacement(PhysicsBody* b);
    PhysicsBody* NewRecord();
    void DestroyBody(PhysicsBody* b);
    void Attach(Collider2D* c);
    void Detach(Collider2D* c);
    /// The collider's fixtures on its body and on each of the body's copies.
    void BuildFixtures(Collider2D* c);
    void ReattachSubtree(GameObject* root);
    void AttachOrphans();
    void Scan(GameObject* o);

    void SyncFromTransforms(float dt);
    void FollowTransform(PhysicsBody* b, float dt);
    void WriteBack();

    static void WakeTouching(b2Body* body);

    /// Whether a query may report this fixture: its collider passes the mask and the
    /// trigger rule, and the fixture is on the body itself, not on a copy of it.
    bool Queryable(const b2Fixture* fixture, std::uint16_t layerMask) const;
    /// Colliders of queryable fixtures that overlap `shape` at `xf`, in creation order.
    std::vector<Collider2D*> Overlapping(const b2Shape& shape, const b2Transform& xf, std::uint16_t layerMask) const;

    Host* _host;
    Physics2D* _previous;
    std::unique_ptr<ContactTracker> _contacts;
    /// The Box2D worlds, and the split layer over them.
    std::unique_ptr<SplitWorlds> _worlds;
    /// Every body, walked twice a step; the records live in blocks of the pool
    /// below, in the order they were made, so the walks read memory in order.
    std::vector<PhysicsBody*> _bodies;
    std::vector<std::unique_ptr<PhysicsBody[]>> _bodyBlocks;
    std::vector<PhysicsBody*> _freeBodies;
    /// Registered colliders whose body went away; they find their new body (the
    /// next rigid body up, or a static one of their own) before the next step.
    std::vector<Collider2D*> _orphans;
    /// Colliders that moved under another parent; re-homed after the sync pass.
    std::vector<Collider2D*> _rehome;
    long long _steps = 0;
};

} // namespace Kestrune::Engine
