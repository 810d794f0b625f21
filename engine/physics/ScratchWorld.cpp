/*
 * Simulates one circle among still copies of colliders in a private Box2D world. The copies hang
 * on a single static body, and SetProbe replaces only the moving circle, so the surroundings stay
 * while probes change. An impulse acts on the current probe, so it belongs after SetProbe and
 * before the steps it should influence.
 */
#include "engine/physics/ScratchWorld.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ColliderShapes.h"

#include <box2d/box2d.h>

namespace Kestrune::Engine {

ScratchWorld::ScratchWorld(Vector2 gravity) : _world(std::make_unique<b2World>(b2Vec2(gravity.x, gravity.y))) {
    // A default b2BodyDef is a static body at the origin without rotation, so body coordinates on
    // the ground equal world coordinates.
    b2BodyDef def;
    _ground = _world->CreateBody(&def);
}

ScratchWorld::~ScratchWorld() = default;

void ScratchWorld::AddStatic(const Collider2D& collider) {
    if (collider.isTrigger()) return;
    ColliderShapes::BuildCopy(collider, _ground);
}

void ScratchWorld::SetProbe(const Probe& p) {
    if (_probe) _world->DestroyBody(_probe);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(p.position.x, p.position.y);
    def.linearDamping = p.linearDrag;
    def.angularDamping = p.angularDrag;
    _probe = _world->CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = p.radius;
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = 1.f;
    fixture.friction = p.friction;
    fixture.restitution = p.bounciness;
    _probe->CreateFixture(&fixture);
    // The mass as a RigidBody2D sets it: the given one, the inertia of the shape.
    b2MassData mass;
    _probe->GetMassData(&mass);
    // With radius 0.5 and density 1 the circle weighs about 0.785; a wanted mass of 1 gives a
    // scale of 1.273 and raises the inertia from 0.098 to 0.125. This has to come after
    // CreateFixture, which recomputes the mass.
    const float scale = mass.mass > 0.f ? p.mass / mass.mass : 1.f;
    mass.mass = p.mass;
    mass.I *= scale;
    _probe->SetMassData(&mass);
}

void ScratchWorld::ApplyImpulse(Vector2 impulse) {
    if (_probe) _probe->ApplyLinearImpulseToCenter(b2Vec2(impulse.x, impulse.y), true);
}

void ScratchWorld::Step(float dt, int velocityIterations, int positionIterations) {
    _world->Step(dt, velocityIterations, positionIterations);
}

Vector2 ScratchWorld::probePosition() const {
    if (!_probe) return {};
    const b2Vec2 p = _probe->GetPosition();
    return {p.x, p.y};
}

Vector2 ScratchWorld::probeVelocity() const {
    if (!_probe) return {};
    const b2Vec2 v = _probe->GetLinearVelocity();
    return {v.x, v.y};
}

bool ScratchWorld::probeTouching() const {
    if (!_probe) return false;
    // Box2D lists a contact once the bounding boxes overlap, so each has to be asked whether the
    // shapes really touch.
    for (b2ContactEdge* e = _probe->GetContactList(); e; e = e->next)
        if (e->contact->IsTouching()) return true;
    return false;
}

} // namespace Kestrune::Engine
