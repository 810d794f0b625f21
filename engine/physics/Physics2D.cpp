#include "engine/physics/Physics2D.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/physics/SplitWorlds.h"
#include "engine/platform/Assert.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Kestrune::Engine {

namespace {

struct CurrentPhysics {
    Physics2D* physics = nullptr;
};
constinit ContextLocal<CurrentPhysics> gCurrent; // per host
Physics2D*& CurrentSlot() { return gCurrent.Get().physics; }

b2BodyType ToBox2D(RigidbodyType2D type) {
    switch (type) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    case RigidbodyType2D::Dynamic: break;
    }
    return b2_dynamicBody;
}

struct WorldPose {
    Vector2 position;
    float angle = 0.f; ///< radians
    Vector2 scale;
};

WorldPose PoseOf(const Transform& t) {
    Affine2D m = t.WorldMatrix();
    return {{m.tx, m.ty}, t.rotation() * Mathf::Deg2Rad, t.lossyScale()};
}

RigidBody2D* FindRigidBody(GameObject* o) {
    for (; o; o = o->parent())
        if (auto* rb = o->GetComponent<RigidBody2D>()) return rb;
    return nullptr;
}

} // namespace

// ---- life ----

Physics2D::Physics2D(Host& host)
    : _host(&host), _previous(CurrentSlot()), _contacts(std::make_unique<ContactTracker>()),
      _worlds(std::make_unique<SplitWorlds>(_contacts.get())) {
    CurrentSlot() = this;
    host.AddSystem(this);
    // Objects built before the physics existed (a scene loaded first) join now.
    if (World::HasCurrent())
        for (GameObject* root : World::Current().Roots()) Scan(root);
}

std::string Physics2D::LibraryVersion() {
    return std::to_string(b2_version.major) + "." + std::to_string(b2_version.minor) + "." +
           std::to_string(b2_version.revision);
}

Physics2D::~Physics2D() {
    if (Host::HasCurrent() && &Host::Current() == _host) _host->RemoveSystem(this);
    if (CurrentSlot() == this) CurrentSlot() = _previous;
    // Components outlive the world when the host goes after us: they keep their
    // settings and forget the bodies, which the world frees with itself.
    for (PhysicsBody* b : _bodies) {
        if (b->rigidBody) {
            b->rigidBody->_physics = nullptr;
            b->rigidBody->_body = nullptr;
        }
        for (Collider2D* c : b->colliders) {
            c->_physics = nullptr;
            c->_body = nullptr;
            c->_fixtures.clear();
        }
    }
    for (Collider2D* c : _orphans) c->_physics = nullptr;
    _worlds->DetachListener();
    _worlds.reset();
    _contacts->Clear();
}

Physics2D* Physics2D::Current() { return CurrentSlot(); }

bool Physics2D::continuousPhysics() const { return _worlds->first().GetContinuousPhysics(); }
void Physics2D::SetContinuousPhysics(bool on) { _worlds->SetContinuousPhysics(on); }

Vector2 Physics2D::gravity() const {
    b2Vec2 g = _worlds->first().GetGravity();
    return {g.x, g.y};
}

void Physics2D::SetGravity(Vector2 gravity) { _worlds->SetGravity(b2Vec2(gravity.x, gravity.y)); }

void Physics2D::SetSplitLayer(std::uint16_t category, int bodiesPerWorld) {
    _worlds->SetSplitLayer(category, bodiesPerWorld);
}

std::size_t Physics2D::worldCount() const { return _worlds->count(); }

std::size_t Physics2D::touchingPairCount() const { return _contacts->touchingPairCount(); }

void Physics2D::Scan(GameObject* o) {
    if (!o->activeInHierarchy()) return;
    // Bodies first so that colliders find them; the hooks that come later for
    // the same components find them registered and do nothing.
    for (auto& c : o->components())
        if (auto* rb = dynamic_cast<RigidBody2D*>(c.get()); rb && rb->IsAlive()) EnsureBody(rb);
    for (auto& c : o->components())
        if (auto* col = dynamic_cast<Collider2D*>(c.get()); col && col->IsAlive()) AddCollider(col);
    for (GameObject* child : o->children()) Scan(child);
}

// ---- the step ----

void Physics2D::FixedStep(float dt) {
    if (!(dt > 0.f)) return;
    // At the first step rather than at start-up: a run that stops before it plays
    // (no window to play in) keeps to its one line.
    static std::once_flag logged;
    std::call_once(logged, [] { Log::Info("[Physics2D] Box2D " + LibraryVersion()); });
    AttachOrphans();
    SyncFromTransforms(dt);
    _worlds->Step(dt, velocityIterations, positionIterations);
    WriteBack();
    ++_steps;
    _contacts->Dispatch();
}

void Physics2D::WakeTouching(b2Body* body) {
    // A body that jumps does not wake what sleeps on it (Box2D skips contacts
    // between a static body and a sleeping one), so a ball would hang in the air.
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) e->other->SetAwake(true);
}

void Physics2D::SyncFromTransforms(float dt) {
    // One pass over the bodies, comparing plain numbers; trigonometry only for
    // what actually moved.
    const std::size_t n = _bodies.size();
    for (std::size_t i = 0; i < n; ++i) {
        PhysicsBody* b = _bodies[i];
        // The owners' transforms are scattered over the heap: fetch the records
        // eight bodies ahead and, through them, the transforms (and the parent
        // link after them) four ahead, so that the compare below rarely waits.
        if (i + 8 < n) __builtin_prefetch(_bodies[i + 8]);
        if (i + 4 < n) {
            const char* t = reinterpret_cast<const char*>(&_bodies[i + 4]->owner->transform);
            __builtin_prefetch(t);
            __builtin_prefetch(t + 48);
        }
        const PoseChain::State state = b->chain.Compare(b->owner, nullptr);
        if (state != PoseChain::State::Same) {
            if (state == PoseChain::State::Reparented && !b->rigidBody) _rehome.push_back(b->colliders.front());
            FollowTransform(b, dt);
        } else if (b->driven) {
            // The transform stood still this step: back to the body's own motion.
            // The body stopped within rounding of the target; taking its pose as
            // the agreed one keeps that rounding out of the game's transform.
            b->driven = false;
            b->x = b->body->GetPosition().x;
            b->y = b->body->GetPosition().y;
            b->angle = b->body->GetAngle();
            RigidBody2D* rb = b->rigidBody;
            b->ForEach([&](b2Body* x) {
                x->SetLinearVelocity(b2Vec2(rb->_velocity.x, rb->_velocity.y));
                x->SetAngularVelocity(rb->_angularVelocity * Mathf::Deg2Rad);
            });
        }
        if (b->childColliders > 0)
            for (Collider2D* c : b->colliders) {
                if (c->gameObject() == b->owner) continue;
                const PoseChain::State cs = c->_chain.Compare(c->gameObject(), b->owner);
                if (cs == PoseChain::State::Reparented)
                    _rehome.push_back(c);
                else if (cs == PoseChain::State::Moved)
                    RebuildCollider(c);
            }
    }
    if (_rehome.empty()) return;
    // Moved under another parent: the collider may now belong to another body.
    std::vector<Collider2D*> list;
    list.swap(_rehome);
    for (Collider2D* c : list) {
        if (c->_physics != this || !c->_body) continue;
        RigidBody2D* want = FindRigidBody(c->gameObject());
        if (want == c->_body->rigidBody) {
            if (c->gameObject() != c->_body->owner) c->_chain.Capture(c->gameObject(), c->_body->owner);
            RebuildCollider(c);
            continue;
        }
        Detach(c);
        Attach(c);
    }
}

void Physics2D::FollowTransform(PhysicsBody* b, float dt) {
    const Transform& t = b->owner->transform;
    b->chain.Capture(b->owner, nullptr);
    WorldPose pose = PoseOf(t);
    if (pose.scale != b->scale) {
        b->scale = pose.scale;
        for (Collider2D* c : b->colliders) {
            ColliderShapes::Destroy(c);
            BuildFixtures(c);
        }
        ApplyMass(b);
    }
    // The transform keeps degrees; an angle that came back from it unchanged (the
    // game moved the object but did not turn it) keeps the body's exact radians
    // rather than a rounded copy of them.
    if (std::fabs(pose.angle - b->angle) <= 1e-6f) pose.angle = b->angle;
    b2Body* body = b->body;
    const b2Vec2 target(pose.position.x, pose.position.y);
    b->x = target.x;
    b->y = target.y;
    b->angle = pose.angle;
    switch (body->GetType()) {
    case b2_staticBody:
        b->ForEach([&](b2Body* x) {
            x->SetTransform(target, pose.angle);
            WakeTouching(x);
        });
        break;
    case b2_kinematicBody: {
        // Moving by velocity lets the solver push dynamic bodies aside; a jump
        // larger than Box2D moves in one step (its translation and rotation
        // clamps) is a teleport.
        b2Vec2 d = target - body->GetPosition();
        float da = pose.angle - body->GetAngle();
        if (d.LengthSquared() < 0.25f * b2_maxTranslationSquared && std::fabs(da) < 0.5f * b2_maxRotation) {
            b->ForEach([&](b2Body* x) {
                x->SetLinearVelocity((1.f / dt) * d);
                x->SetAngularVelocity(da / dt);
                x->SetAwake(true);
            });
            b->driven = true;
        } else {
            b->driven = false;
            RigidBody2D* rb = b->rigidBody;
            b->ForEach([&](b2Body* x) {
                x->SetTransform(target, pose.angle);
                WakeTouching(x);
                x->SetLinearVelocity(b2Vec2(rb->_velocity.x, rb->_velocity.y));
                x->SetAngularVelocity(rb->_angularVelocity * Mathf::Deg2Rad);
            });
        }
        break;
    }
    case b2_dynamicBody:
        body->SetTransform(target, pose.angle);
        body->SetAwake(true);
        break;
    }
}

void Physics2D::WriteBack() {
    const std::size_t n = _bodies.size();
    for (std::size_t i = 0; i < n; ++i) {
        PhysicsBody* b = _bodies[i];
        if (i + 8 < n) __builtin_prefetch(_bodies[i + 8]);
        if (i + 4 < n && !_bodies[i + 4]->isStatic) {
            __builtin_prefetch(_bodies[i + 4]->body);
            __builtin_prefetch(&_bodies[i + 4]->owner->transform);
        }
        // Not IsAwake: a body that falls asleep has still moved in the step that put it to sleep.
        if (b->isStatic || b->driven) continue;
        const b2Body* body = b->body;
        const b2Vec2& p = body->GetPosition();
        const float angle = body->GetAngle();
        if (p.x == b->x && p.y == b->y && angle == b->angle) continue;
        b->x = p.x;
        b->y = p.y;
        b->angle = angle;
        Transform& t = b->owner->transform;
        if (GameObject* up = b->owner->parent()) {
            const Transform* parent = &up->transform;
            Vector2 local = parent->WorldMatrix().Inverse().Apply({p.x, p.y});
            t.localPosition.x = local.x;
            t.localPosition.y = local.y;
            t.localRotation = angle * Mathf::Rad2Deg - parent->rotation();
        } else {
            t.localPosition.x = p.x;
            t.localPosition.y = p.y;
            t.localRotation = angle * Mathf::Rad2Deg;
        }
        // Only the owner's own values changed; the chain above was checked before the step.
        b->chain.UpdateInnermost();
    }
}

// ---- bodies ----

PhysicsBody* Physics2D::NewRecord() {
    if (_freeBodies.empty()) {
        constexpr std::size_t kBlock = 64;
        _bodyBlocks.push_back(std::make_unique<PhysicsBody[]>(kBlock));
        PhysicsBody* block = _bodyBlocks.back().get();
        for (std::size_t i = kBlock; i-- > 0;) _freeBodies.push_back(block + i);
    }
    PhysicsBody* b = _freeBodies.back();
    _freeBodies.pop_back();
    return b;
}

PhysicsBody* Physics2D::CreateBody(GameObject* owner, RigidBody2D* rb) {
    PhysicsBody* b = NewRecord();
    b->owner = owner;
    b->rigidBody = rb;
    b->chain.Capture(owner, nullptr);
    WorldPose pose = PoseOf(owner->transform);
    b->scale = pose.scale;
    b->x = pose.position.x;
    b->y = pose.position.y;
    b->angle = pose.angle;

    b2BodyDef def;
    def.type = rb ? ToBox2D(rb->_type) : b2_staticBody;
    def.position.Set(pose.position.x, pose.position.y);
    def.angle = pose.angle;
    if (rb) {
        def.linearVelocity.Set(rb->_velocity.x, rb->_velocity.y);
        def.angularVelocity = rb->_angularVelocity * Mathf::Deg2Rad;
        def.linearDamping = rb->_drag;
        def.angularDamping = rb->_angularDrag;
        def.gravityScale = rb->_gravityScale;
        def.fixedRotation = rb->_freezeRotation;
        def.allowSleep = rb->_sleepingAllowed;
        def.bullet = rb->_bullet;
    }
    def.userData.pointer = reinterpret_cast<uintptr_t>(b);
    // The colliders come after the body; those already on the object tell
    // where it will belong.
    std::vector<Collider2D*> own;
    if (rb && _worlds->splitting())
        for (auto& c : owner->components())
            if (auto* col = dynamic_cast<Collider2D*>(c.get()); col && col->IsAlive()) own.push_back(col);
    b->placement = _worlds->PlacementFor(rb, own, BodyPlacement::Home);
    _worlds->MakeBodies(b, def, _bodies);
    b->index = _bodies.size();
    _bodies.push_back(b);
    if (rb) ApplyMass(b);
    return b;
}

void Physics2D::CheckPlacement(PhysicsBody* b) {
    const BodyPlacement want = _worlds->PlacementFor(b->rigidBody, b->colliders, b->placement);
    if (want == b->placement) return;
    _worlds->Move(b, want, b->rigidBody ? ToBox2D(b->rigidBody->_type) : b2_staticBody, _bodies);
    ApplyMass(b);
}

void Physics2D::DestroyBody(PhysicsBody* b) {
    for (Collider2D* c : b->colliders) {
        // Box2D frees the fixtures with the body; the colliders stay registered
        // and look for their new body before the next step.
        c->_fixtures.clear();
        c->_body = nullptr;
        _orphans.push_back(c);
    }
    if (RigidBody2D* rb = b->rigidBody) {
        rb->_body = nullptr;
        rb->_physics = nullptr;
        if (rb->_type == RigidbodyType2D::Dynamic) {
            // A body made again starts at rest, as a new one would.
            rb->_velocity = {};
            rb->_angularVelocity = 0.f;
        }
    }
    _worlds->DestroyBodies(b);
    const std::size_t i = b->index;
    KESTRUNE_ASSERT(i < _bodies.size() && _bodies[i] == b, "a body record knows its place in the list");
    if (i + 1 != _bodies.size()) {
        _bodies[i] = _bodies.back();
        _bodies[i]->index = i;
    }
    _bodies.pop_back();
    *b = PhysicsBody{};
    _freeBodies.push_back(b);
}

PhysicsBody* Physics2D::EnsureBody(RigidBody2D* rb) {
    if (rb->_body) return rb->_body;
    rb->_physics = this;
    rb->_body = CreateBody(rb->gameObject(), rb);
    return rb->_body;
}

void Physics2D::AddRigidBody(RigidBody2D* rb) {
    if (rb->_body || !rb->IsAlive()) return; // made already, for a collider that woke first
    EnsureBody(rb);
    // Colliders already active below take this body from now on.
    ReattachSubtree(rb->gameObject());
}

void Physics2D::RemoveRigidBody(RigidBody2D* rb) {
    if (rb->_body) DestroyBody(rb->_body);
    rb->_physics = nullptr;
}

void Physics2D::ChangeBodyType(RigidBody2D* rb) {
    PhysicsBody* b = rb->_body;
    b->driven = false;
    CheckPlacement(b);
    b->ForEach([&](b2Body* x) { x->SetType(ToBox2D(rb->_type)); });
    b->isStatic = rb->_type == RigidbodyType2D::Static;
    if (rb->_type == RigidbodyType2D::Kinematic)
        b->ForEach([&](b2Body* x) {
            x->SetLinearVelocity(b2Vec2(rb->_velocity.x, rb->_velocity.y));
            x->SetAngularVelocity(rb->_angularVelocity * Mathf::Deg2Rad);
        });
    ApplyMass(b);
}

void Physics2D::ApplyMass(PhysicsBody* b) {
    // The shapes give the mass distribution (centre, inertia), the component the
    // mass: a ball weighs what the scene says, however it is scaled.
    RigidBody2D* rb = b->rigidBody;
    if (!rb || b->body->GetType() != b2_dynamicBody) return;
    b->body->ResetMassData();
    b2MassData md;
    b->body->GetMassData(&md);
    if (md.mass > 0.f) {
        md.I *= rb->_mass / md.mass;
    } else {
        md.center.SetZero();
        md.I = 0.f;
    }
    md.mass = rb->_mass;
    b->body->SetMassData(&md);
}

// ---- colliders ----

void Physics2D::AddCollider(Collider2D* c) {
    if (c->_physics || !c->IsAlive()) return;
    c->_physics = this;
    Attach(c);
}

void Physics2D::RemoveCollider(Collider2D* c) {
    if (c->_body)
        Detach(c);
    else
        std::erase(_orphans, c);
    c->_physics = nullptr;
}

void Physics2D::Attach(Collider2D* c) {
    std::erase(_orphans, c);
    RigidBody2D* rb = FindRigidBody(c->gameObject());
    PhysicsBody* b = rb ? EnsureBody(rb) : CreateBody(c->gameObject(), nullptr);
    c->_body = b;
    b->colliders.push_back(c);
    if (c->gameObject() != b->owner) {
        ++b->childColliders;
        c->_chain.Capture(c->gameObject(), b->owner);
    }
    BuildFixtures(c);
    if (_worlds->splitting()) CheckPlacement(b);
    ApplyMass(b);
}

void Physics2D::Detach(Collider2D* c) {
    PhysicsBody* b = c->_body;
    ColliderShapes::Destroy(c);
    std::erase(b->colliders, c);
    if (c->gameObject() != b->owner) --b->childColliders;
    c->_body = nullptr;
    c->_chain.Clear();
    if (!b->rigidBody) {
        if (b->colliders.empty()) DestroyBody(b);
    } else {
        if (_worlds->splitting()) CheckPlacement(b);
        ApplyMass(b);
    }
}

void Physics2D::RebuildCollider(Collider2D* c) {
    if (!c->_body) return;
    if (c->gameObject() != c->_body->owner) c->_chain.Capture(c->gameObject(), c->_body->owner);
    ColliderShapes::Destroy(c);
    BuildFixtures(c);
    if (_worlds->splitting()) CheckPlacement(c->_body);
    ApplyMass(c->_body);
}

void Physics2D::BuildFixtures(Collider2D* c) {
    c->_body->ForEach([&](b2Body* x) { ColliderShapes::Build(c, x); });
}

void Physics2D::ReattachSubtree(GameObject* root) {
    std::vector<Collider2D*> found;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        for (auto& comp : o->components())
            if (auto* c = dynamic_cast<Collider2D*>(comp.get()); c && c->IsAlive() && c->_physics == this)
                found.push_back(c);
        for (GameObject* child : o->children()) stack.push_back(child);
    }
    for (Collider2D* c : found) {
        RigidBody2D* want = FindRigidBody(c->gameObject());
        if (c->_body && c->_body->rigidBody == want) continue;
        if (c->_body) Detach(c);
        Attach(c);
    }
}

void Physics2D::AttachOrphans() {
    if (_orphans.empty()) return;
    std::vector<Collider2D*> list;
    list.swap(_orphans);
    for (Collider2D* c : list)
        if (c->_physics == this && !c->_body && c->isActiveAndEnabled()) Attach(c);
}

} // namespace Kestrune::Engine
