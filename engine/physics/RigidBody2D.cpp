/*
 * Keeps the settings of a rigid body in the component and forwards them to its Box2D bodies while
 * those exist. Activation hands the component to the current Physics2D; deactivation, destruction
 * or the destructor takes it out again. Setters such as SetDrag store the value first and then
 * push it through ForEach, so that the copies of a static or kinematic body in other worlds stay
 * equal to the first. The motion getters read the live body, or fall back on the stored value or
 * the transform when there is none.
 */
#include "engine/physics/RigidBody2D.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/platform/Log.h"

#include <box2d/box2d.h>

#include <cmath>

namespace Kestrune::Engine {

RigidBody2D::~RigidBody2D() {
    // Reached without OnDestroyed when the whole world is torn down.
    if (_physics) _physics->RemoveRigidBody(this);
}

void RigidBody2D::OnActivated() {
    if (Physics2D* p = Physics2D::Current()) p->AddRigidBody(this);
}

void RigidBody2D::OnDeactivated() {
    if (_physics) _physics->RemoveRigidBody(this);
}

void RigidBody2D::OnDestroyed() {
    if (_physics) _physics->RemoveRigidBody(this);
}

void RigidBody2D::SetBodyType(RigidbodyType2D type) {
    if (type == _type) return;
    _type = type;
    // ChangeBodyType gets only the component, so the new type has to be stored before the call.
    if (_body) _physics->ChangeBodyType(this);
}

void RigidBody2D::SetMass(float kilograms) {
    // Written as a negated comparison so that NaN, which fails every ordering test, is refused
    // too; infinity passes the first test and is caught by isfinite.
    if (!(kilograms > 0.f) || !std::isfinite(kilograms)) {
        Log::Error("[RigidBody2D.SetMass] " + gameObject()->name + ": mass must be positive, got " +
                   std::to_string(kilograms) + "; it stays " + std::to_string(_mass));
        return;
    }
    _mass = kilograms;
    if (_body) _physics->ApplyMass(_body);
}

void RigidBody2D::SetGravityScale(float scale) {
    _gravityScale = scale;
    if (_body) _body->ForEach([&](b2Body* x) { x->SetGravityScale(scale); });
}

void RigidBody2D::SetDrag(float drag) {
    _drag = drag;
    if (_body) _body->ForEach([&](b2Body* x) { x->SetLinearDamping(drag); });
}

void RigidBody2D::SetAngularDrag(float drag) {
    _angularDrag = drag;
    if (_body) _body->ForEach([&](b2Body* x) { x->SetAngularDamping(drag); });
}

void RigidBody2D::SetSleepingAllowed(bool allowed) {
    _sleepingAllowed = allowed;
    if (_body) _body->ForEach([&](b2Body* x) { x->SetSleepingAllowed(allowed); });
}

void RigidBody2D::SetFreezeRotation(bool freeze) {
    _freezeRotation = freeze;
    if (!_body) return;
    _body->ForEach([&](b2Body* x) { x->SetFixedRotation(freeze); }); // resets the mass from the shapes
    // Has to follow SetFixedRotation, or the mass given in kilograms would be lost to the one
    // computed from the shapes.
    _physics->ApplyMass(_body);
}

void RigidBody2D::SetBullet(bool bullet) {
    _bullet = bullet;
    if (_body) _body->ForEach([&](b2Body* x) { x->SetBullet(bullet); });
}

Vector2 RigidBody2D::velocity() const {
    if (!_body) return _velocity;
    const b2Vec2& v = _body->body->GetLinearVelocity();
    return {v.x, v.y};
}

void RigidBody2D::SetVelocity(Vector2 velocity) {
    if (_type == RigidbodyType2D::Static) return;
    // A live dynamic body keeps its velocity in Box2D alone. A kinematic one stores it as well,
    // since its Box2D velocity is left alone here while it is driven.
    if (!_body || _type == RigidbodyType2D::Kinematic) _velocity = velocity;
    // A kinematic body that follows its transform this step takes it up afterwards.
    if (_body && !_body->driven)
        _body->ForEach([&](b2Body* x) { x->SetLinearVelocity(b2Vec2(velocity.x, velocity.y)); });
}

float RigidBody2D::angularVelocity() const {
    if (!_body) return _angularVelocity;
    return _body->body->GetAngularVelocity() * Mathf::Rad2Deg;
}

void RigidBody2D::SetAngularVelocity(float degreesPerSecond) {
    if (_type == RigidbodyType2D::Static) return;
    if (!_body || _type == RigidbodyType2D::Kinematic) _angularVelocity = degreesPerSecond;
    // Box2D works in radians: 90 degrees per second arrive as about 1.571.
    if (_body && !_body->driven)
        _body->ForEach([&](b2Body* x) { x->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad); });
}

void RigidBody2D::AddForce(Vector2 force, ForceMode2D mode) {
    // A force given before the body exists is dropped, not kept for later. Using `body` alone is
    // enough below, since dynamic bodies have no copies.
    if (!_body || _type != RigidbodyType2D::Dynamic) return;
    const b2Vec2 f(force.x, force.y);
    if (mode == ForceMode2D::Impulse)
        _body->body->ApplyLinearImpulseToCenter(f, true); // v += f / m now
    else
        _body->body->ApplyForceToCenter(f, true); // integrated over the next step, then cleared
}

Vector2 RigidBody2D::position() const {
    if (!_body) return transform().position().xy();
    const b2Vec2& p = _body->body->GetPosition();
    return {p.x, p.y};
}

float RigidBody2D::rotation() const {
    if (!_body) return transform().rotation();
    return _body->body->GetAngle() * Mathf::Rad2Deg;
}

bool RigidBody2D::IsAwake() const { return _body && _body->body->IsAwake(); }

void RigidBody2D::WakeUp() {
    if (_body) _body->ForEach([](b2Body* x) { x->SetAwake(true); });
}

} // namespace Kestrune::Engine
