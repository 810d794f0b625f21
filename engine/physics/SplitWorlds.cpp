/*
 * Spreads bodies over several Box2D worlds, so that dynamic bodies which never collide with each
 * other need not share one. PlacementFor decides where a body belongs, MakeBodies creates it
 * there, and Move rebuilds it when its type or placement changes. Static and kinematic bodies are
 * repeated in every world, so split bodies meet the same surroundings wherever they are. `_worlds`
 * and `_splitCount` run in parallel, and a further world is added only when the existing ones are
 * full.
 */
#include "engine/physics/SplitWorlds.h"

#include "engine/physics/Collider2D.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/platform/Assert.h"

#include <algorithm>

namespace Kestrune::Engine {

namespace {

/// A definition that makes another Box2D body in the state of `b`'s body now.
b2BodyDef StateOf(const PhysicsBody& b) {
    const b2Body& from = *b.body;
    b2BodyDef def;
    def.type = from.GetType();
    def.position = from.GetPosition();
    def.angle = from.GetAngle();
    def.linearVelocity = from.GetLinearVelocity();
    def.angularVelocity = from.GetAngularVelocity();
    def.awake = from.IsAwake();
    def.linearDamping = from.GetLinearDamping();
    def.angularDamping = from.GetAngularDamping();
    def.gravityScale = from.GetGravityScale();
    def.allowSleep = from.IsSleepingAllowed();
    def.fixedRotation = from.IsFixedRotation();
    def.bullet = from.IsBullet();
    // Points at the record, not at a Box2D body, so a copy in any world leads back to the same
    // PhysicsBody.
    def.userData.pointer = reinterpret_cast<uintptr_t>(&b);
    return def;
}

} // namespace

SplitWorlds::SplitWorlds(b2ContactListener* contacts) : _contacts(contacts) {
    _worlds.push_back(std::make_unique<b2World>(b2Vec2(0.f, -9.81f)));
    _worlds.back()->SetContactListener(_contacts);
    _splitCount.push_back(0);
}

SplitWorlds::~SplitWorlds() {
    DetachListener();
    _worlds.clear();
}

void SplitWorlds::DetachListener() {
    for (auto& w : _worlds) w->SetContactListener(nullptr);
}

void SplitWorlds::SetGravity(b2Vec2 gravity) {
    for (auto& w : _worlds) w->SetGravity(gravity);
}

void SplitWorlds::SetContinuousPhysics(bool on) {
    for (auto& w : _worlds) w->SetContinuousPhysics(on);
}

// Takes effect through later calls of PlacementFor and PickSplitWorld; bodies already placed are
// not moved here. The limit is at least 1, because with 0 even an empty world would count as full.
void SplitWorlds::SetSplitLayer(std::uint16_t category, int bodiesPerWorld) {
    _category = category;
    _perWorld = std::max(1, bodiesPerWorld);
}

void SplitWorlds::Step(float dt, int velocityIterations, int positionIterations) {
    for (auto& w : _worlds) w->Step(dt, velocityIterations, positionIterations);
}

BodyPlacement SplitWorlds::PlacementFor(const RigidBody2D* rb, const std::vector<Collider2D*>& colliders,
                                        BodyPlacement current) const {
    if (!rb || rb->bodyType() != RigidbodyType2D::Dynamic) return BodyPlacement::Shared;
    // Without a split layer a dynamic body keeps a Home or Split placement; only one that was
    // Shared has to change, as Shared is not for dynamic bodies.
    if (!_category) return current == BodyPlacement::Shared ? BodyPlacement::Home : current;
    // A body without shapes meets nothing: it stays where it is.
    if (colliders.empty()) return current == BodyPlacement::Shared ? BodyPlacement::Home : current;
    // Bodies in different worlds cannot collide, so every collider must be of the split layer and
    // must not collide with that layer. For category 0x4, a mask of 0xFFFB allows splitting, while
    // 0xFFFF keeps the body in the first world.
    for (const Collider2D* c : colliders)
        if (c->categoryBits() != _category || (c->maskBits() & _category)) return BodyPlacement::Home;
    return BodyPlacement::Split;
}

void SplitWorlds::MakeBodies(PhysicsBody* b, const b2BodyDef& def, const std::vector<PhysicsBody*>& bodies) {
    KESTRUNE_ASSERT(!b->body && b->copies.empty(), "a body record makes its Box2D bodies once");
    b->isStatic = def.type == b2_staticBody;
    b->world = 0;
    switch (b->placement) {
    case BodyPlacement::Shared:
        b->body = _worlds[0]->CreateBody(&def);
        for (std::size_t w = 1; w < _worlds.size(); ++w) b->copies.push_back(_worlds[w]->CreateBody(&def));
        break;
    case BodyPlacement::Home: b->body = _worlds[0]->CreateBody(&def); break;
    case BodyPlacement::Split:
        // Picked before `_worlds` is indexed, since this call may append a world.
        b->world = PickSplitWorld(bodies);
        ++_splitCount[static_cast<std::size_t>(b->world)];
        b->body = _worlds[static_cast<std::size_t>(b->world)]->CreateBody(&def);
        break;
    }
}

void SplitWorlds::DestroyBodies(PhysicsBody* b) {
    b->ForEach([](b2Body* x) { x->GetWorld()->DestroyBody(x); });
    // The count belongs to the old placement and world, so both must still be unchanged when this
    // runs. A world that becomes empty stays and is filled again by PickSplitWorld.
    if (b->placement == BodyPlacement::Split) {
        KESTRUNE_ASSERT(_splitCount[static_cast<std::size_t>(b->world)] > 0,
                        "a split world counts the bodies it holds");
        --_splitCount[static_cast<std::size_t>(b->world)];
    }
    b->body = nullptr;
    b->copies.clear();
}

void SplitWorlds::Move(PhysicsBody* b, BodyPlacement placement, b2BodyType type,
                       const std::vector<PhysicsBody*>& bodies) {
    // Read before DestroyBodies, which frees the body this state comes from. A b2BodyDef has no
    // mass, so a mass set on the old body is not carried over.
    b2BodyDef def = StateOf(*b);
    def.type = type;
    for (Collider2D* c : b->colliders) ColliderShapes::Forget(c); // freed with the bodies
    DestroyBodies(b);
    // Set before MakeBodies, which may call AddWorld while this record has no body. Were it still
    // Shared, AddWorld would read its state through a null pointer.
    b->placement = placement;
    MakeBodies(b, def, bodies);
    for (Collider2D* c : b->colliders) b->ForEach([&](b2Body* x) { ColliderShapes::Build(c, x); });
}

// Takes the world with the fewest split bodies, the lowest index on a tie. With a limit of 3,
// counts of 3, 2, 2 give world 1, and 3, 3, 3 add world 3. Home bodies in the first world are not
// counted.
int SplitWorlds::PickSplitWorld(const std::vector<PhysicsBody*>& bodies) {
    std::size_t best = 0;
    for (std::size_t w = 1; w < _worlds.size(); ++w)
        if (_splitCount[w] < _splitCount[best]) best = w;
    if (_splitCount[best] < _perWorld) return static_cast<int>(best);
    AddWorld(bodies);
    return static_cast<int>(_worlds.size() - 1);
}

void SplitWorlds::AddWorld(const std::vector<PhysicsBody*>& bodies) {
    const b2World& first = *_worlds.front();
    auto world = std::make_unique<b2World>(first.GetGravity());
    world->SetContinuousPhysics(first.GetContinuousPhysics());
    world->SetContactListener(_contacts);
    b2World* w = world.get();
    _worlds.push_back(std::move(world));
    _splitCount.push_back(0);
    // Every static and kinematic body, as it is now, with its shapes.
    for (PhysicsBody* b : bodies) {
        // Home and Split bodies exist in one world only. Appending here keeps the order MakeBodies
        // uses: `copies[i]` lies in world i + 1.
        if (b->placement != BodyPlacement::Shared) continue;
        const b2BodyDef def = StateOf(*b);
        b2Body* copy = w->CreateBody(&def);
        b->copies.push_back(copy);
        for (Collider2D* c : b->colliders) ColliderShapes::Build(c, copy);
    }
}

} // namespace Kestrune::Engine
