#pragma once
#include "engine/core/Math.h"
#include "engine/loop/HostSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class b2World;
class b2Body;
struct b2BodyDef;

namespace Kestrune::Engine {

class Collider2D;
class ContactTracker;
class GameObject;
class RigidBody2D;
class Transform;
struct PhysicsBody;
enum class BodyPlacement : std::uint8_t;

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
    /// and kinematic body is copied into each world, so they meet those as before.
    /// Other dynamic bodies live in the first world only: use it for a layer whose
    /// bodies meet only static and kinematic ones (balls of a pin field that pass
    /// through each other, as in the game frame benchmark's stress case).
    /// Bodies made from now on follow it; 0 switches it off.
    void SetSplitLayer(std::uint16_t category, int bodiesPerWorld = 256);
    std::size_t worldCount() const { return _worlds.size(); }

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
    void MakeBox2DBodies(PhysicsBody* b, const b2BodyDef& def);
    void DestroyBox2DBodies(PhysicsBody* b);
    /// Where a body of `rb` (null: a collider's own static body) with these colliders belongs.
    BodyPlacement PlacementFor(const RigidBody2D* rb, const std::vector<Collider2D*>& colliders, BodyPlacement current) const;
    /// Moves a body whose type or colliders changed to the worlds it now belongs in.
    void CheckPlacement(PhysicsBody* b);
    int PickSplitWorld();
    void AddWorld();
    PhysicsBody* NewRecord();
    void DestroyBody(PhysicsBody* b);
    void Attach(Collider2D* c);
    void Detach(Collider2D* c);
    void BuildFixtures(Collider2D* c);
    void BuildFixtures(Collider2D* c, b2Body* target);
    void DestroyFixtures(Collider2D* c);
    void ReattachSubtree(GameObject* root);
    void AttachOrphans();
    void Scan(GameObject* o);

    void SyncFromTransforms(float dt);
    void FollowTransform(PhysicsBody* b, float dt);
    void WriteBack();

    static void WakeTouching(b2Body* body);

    Host* _host;
    Physics2D* _previous;
    std::unique_ptr<ContactTracker> _contacts;
    /// The first world holds everything but the split layer's bodies; the others
    /// hold split bodies and copies of the static and kinematic ones.
    std::vector<std::unique_ptr<b2World>> _worlds;
    std::vector<int> _splitCount; ///< split bodies per world
    std::uint16_t _splitCategory = 0;
    int _splitPerWorld = 256;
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
