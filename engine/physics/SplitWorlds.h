#pragma once
#include "engine/physics/PhysicsBody.h"

#include <box2d/box2d.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Kestrune::Engine {

class Collider2D;
class RigidBody2D;

/// The Box2D worlds of one Physics2D, and the split of a layer over them.
///
/// Without a split layer there is one world. With one (SetSplitLayer), dynamic
/// bodies whose colliders are all in the layer's category and whose masks leave
/// it out never meet each other, so they are spread over several worlds of at
/// most `bodiesPerWorld` each; every static and kinematic body has a copy in each
/// world, so the split bodies meet those as before. Other dynamic bodies live in
/// the first world only. A world is added when every split world is full.
///
/// The first world's settings (gravity, continuous collision) are the settings of
/// all; one contact listener hears every world.
class SplitWorlds {
public:
    explicit SplitWorlds(b2ContactListener* contacts);
    ~SplitWorlds();
    SplitWorlds(const SplitWorlds&) = delete;
    SplitWorlds& operator=(const SplitWorlds&) = delete;

    std::size_t count() const { return _worlds.size(); }
    const b2World& first() const { return *_worlds.front(); }
    /// Every world, the first one first (for queries that must look at all of them).
    const std::vector<std::unique_ptr<b2World>>& all() const { return _worlds; }

    void SetGravity(b2Vec2 gravity);
    void SetContinuousPhysics(bool on);
    /// Bodies made from now on follow it; a category of 0 switches it off.
    void SetSplitLayer(std::uint16_t category, int bodiesPerWorld);
    bool splitting() const { return _category != 0; }
    /// Steps every world by `dt`.
    void Step(float dt, int velocityIterations, int positionIterations);

    /// Where a body of `rb` (null: a collider's own static body) with these
    /// colliders belongs; `current` is where it is now.
    BodyPlacement PlacementFor(const RigidBody2D* rb, const std::vector<Collider2D*>& colliders,
                               BodyPlacement current) const;
    /// Makes `b`'s Box2D body (and its copies) from `def` where `b->placement`
    /// says. `bodies` are every record: a world added for it copies the shared ones.
    void MakeBodies(PhysicsBody* b, const b2BodyDef& def, const std::vector<PhysicsBody*>& bodies);
    /// Destroys `b`'s Box2D body and its copies; each ends its touching contacts.
    void DestroyBodies(PhysicsBody* b);
    /// Box2D bodies cannot change worlds: makes `b`'s again, of `type`, in the
    /// worlds of `placement`, in the same state and with its colliders' shapes.
    /// Their contacts end and begin again within the step, so the game sees them go on.
    void Move(PhysicsBody* b, BodyPlacement placement, b2BodyType type, const std::vector<PhysicsBody*>& bodies);
    /// Drops the contact listener from every world (it is going away first).
    void DetachListener();

private:
    int PickSplitWorld(const std::vector<PhysicsBody*>& bodies);
    void AddWorld(const std::vector<PhysicsBody*>& bodies);

    b2ContactListener* _contacts;
    /// The first world holds everything but the split layer's bodies; the others
    /// hold split bodies and copies of the static and kinematic ones.
    std::vector<std::unique_ptr<b2World>> _worlds;
    std::vector<int> _splitCount; ///< split bodies per world
    std::uint16_t _category = 0;
    int _perWorld = 256;
};

} // namespace Kestrune::Engine
