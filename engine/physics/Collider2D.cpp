/*
 * Ties a collider's life and settings to the physics world: activation registers it, deactivation
 * or destruction removes it, and a setter that changes a value has the shapes rebuilt. While
 * unregistered, a setter just stores its value, which is read when fixtures are built.
 */
#include "engine/physics/Collider2D.h"

#include "engine/physics/Physics2D.h"
#include "engine/physics/RigidBody2D.h"

namespace Kestrune::Engine {

Collider2D::~Collider2D() {
    // Reached without OnDestroyed when the whole world is torn down.
    if (_physics) _physics->RemoveCollider(this);
}

void Collider2D::OnActivated() {
    // Without a current physics world the collider stays unregistered.
    if (Physics2D* p = Physics2D::Current()) p->AddCollider(this);
}

void Collider2D::OnDeactivated() {
    if (_physics) _physics->RemoveCollider(this);
}

void Collider2D::OnDestroyed() {
    if (_physics) _physics->RemoveCollider(this);
}

void Collider2D::ShapeChanged() {
    if (_physics) _physics->RebuildCollider(this);
}

void Collider2D::SetTrigger(bool trigger) {
    if (trigger == _isTrigger) return;
    _isTrigger = trigger;
    // The flag also sets the fixtures' density (0 for a trigger, otherwise 1), so the body's mass
    // distribution changes too.
    ShapeChanged();
}

void Collider2D::SetFriction(float friction) {
    if (friction == _friction) return;
    _friction = friction;
    // Box2D mixes the materials when a contact begins; new fixtures make new contacts.
    ShapeChanged();
}

void Collider2D::SetBounciness(float bounciness) {
    if (bounciness == _bounciness) return;
    _bounciness = bounciness;
    ShapeChanged();
}

void Collider2D::SetCollisionLayers(std::uint16_t category, std::uint16_t mask) {
    // Category and mask are set together so that changing both costs one rebuild.
    if (category == _category && mask == _mask) return;
    _category = category;
    _mask = mask;
    ShapeChanged();
}

void Collider2D::SetOffset(Vector2 offset) {
    if (offset == _offset) return;
    _offset = offset;
    ShapeChanged();
}

RigidBody2D* Collider2D::attachedRigidbody() const { return _body ? _body->rigidBody : nullptr; }

} // namespace Kestrune::Engine
