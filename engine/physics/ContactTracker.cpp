#include "engine/physics/ContactTracker.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/platform/Assert.h"

namespace Kestrune::Engine {

namespace {
// Sensor and solid contacts of the same two colliders are different pairs (a
// collider may turn into a trigger while an old pair still waits for its exit).
constexpr std::uint64_t kSensorKey = std::uint64_t{1} << 63;

Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }
} // namespace

std::uint64_t ContactTracker::KeyOf(const Collider2D* a, const Collider2D* b) {
    // Instance ids are never reused, unlike addresses.
    auto ia = static_cast<std::uint32_t>(a->GetInstanceID());
    auto ib = static_cast<std::uint32_t>(b->GetInstanceID());
    if (ia > ib) std::swap(ia, ib);
    return (std::uint64_t{ia} << 32) | ib;
}

ContactTracker::Side ContactTracker::SideOf(Collider2D* c) {
    Side s;
    s.collider = c;
    s.colliderAlive = c->LifeToken();
    GameObject* owner = c->_body ? c->_body->owner : nullptr;
    if (owner && owner != c->gameObject()) {
        s.bodyObject = owner;
        s.bodyObjectAlive = owner->LifeToken();
    }
    return s;
}

void ContactTracker::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* ca = ColliderOf(fa);
    Collider2D* cb = ColliderOf(fb);
    if (!ca || !cb) return;
    const bool sensor = fa->IsSensor() || fb->IsSensor();
    const std::uint64_t key = KeyOf(ca, cb) | (sensor ? kSensorKey : 0);
    std::vector<Pair>& pairs = sensor ? _triggers : _collisions;
    if (std::uint32_t* at = _index.Find(key)) {
        // Another fixture of a multi-piece collider, or a pair that stopped and
        // started again before its exit was reported: it simply goes on. One that
        // had stopped may have changed bodies in between (its collider left and
        // came back): read its sides again.
        Pair& p = pairs[*at];
        if (p.touching == 0) {
            p.a = SideOf(ca);
            p.b = SideOf(cb);
        }
        ++p.touching;
        return;
    }
    Pair p;
    p.a = SideOf(ca);
    p.b = SideOf(cb);
    p.key = key;
    p.touching = 1;
    _index.Insert(key, static_cast<std::uint32_t>(pairs.size()));
    pairs.push_back(std::move(p));
}

void ContactTracker::EndContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* ca = ColliderOf(fa);
    Collider2D* cb = ColliderOf(fb);
    if (!ca || !cb) return;
    const bool sensor = fa->IsSensor() || fb->IsSensor();
    std::uint32_t* at = _index.Find(KeyOf(ca, cb) | (sensor ? kSensorKey : 0));
    if (!at) return;
    Pair& p = (sensor ? _triggers : _collisions)[*at];
    if (p.touching > 0) --p.touching;
}

void ContactTracker::Dispatch() {
    // No pair is added while this runs (Box2D begins contacts only inside Step),
    // so the vectors keep their size and indices stay valid across callbacks.
    Pass(_triggers, true, {&Behaviour::OnTriggerEnter2D, kTriggerEnterCallback});
    Pass(_triggers, false, {&Behaviour::OnTriggerStay2D, kTriggerStayCallback});
    Pass(_collisions, true, {&Behaviour::OnCollisionEnter2D, kCollisionEnterCallback});
    Pass(_collisions, false, {&Behaviour::OnCollisionStay2D, kCollisionStayCallback});
    Exits(_triggers, {&Behaviour::OnTriggerExit2D, kTriggerExitCallback});
    Exits(_collisions, {&Behaviour::OnCollisionExit2D, kCollisionExitCallback});
    Prune(_triggers);
    Prune(_collisions);
}

void ContactTracker::Pass(std::vector<Pair>& pairs, bool entering, Callback callback) {
    const std::size_t n = pairs.size();
    for (std::size_t i = 0; i < n; ++i) {
        Pair& p = pairs[i];
        if (p.touching <= 0 || p.fresh != entering) continue;
        p.reported = true;
        Deliver(p, p.a, p.b, callback, true);
        Deliver(p, p.b, p.a, callback, true);
    }
}

void ContactTracker::Exits(std::vector<Pair>& pairs, Callback callback) {
    const std::size_t n = pairs.size();
    for (std::size_t i = 0; i < n; ++i) {
        Pair& p = pairs[i];
        if (p.touching > 0 || !p.reported) continue;
        p.reported = false;
        Deliver(p, p.a, p.b, callback, false);
        Deliver(p, p.b, p.a, callback, false);
    }
}

void ContactTracker::Prune(std::vector<Pair>& pairs) {
    // A pair that stopped touching during the exit pass keeps `reported` and gets
    // its exit in the next step.
    for (std::size_t i = 0; i < pairs.size();) {
        Pair& p = pairs[i];
        if (p.touching > 0 || p.reported) {
            p.fresh = false;
            ++i;
            continue;
        }
        _index.Erase(p.key);
        if (i + 1 != pairs.size()) {
            p = std::move(pairs.back());
            std::uint32_t* at = _index.Find(p.key);
            KESTRUNE_ASSERT(at && *at == pairs.size() - 1, "every pair is in the index, at its own place");
            *at = static_cast<std::uint32_t>(i);
        }
        pairs.pop_back();
    }
}

void ContactTracker::Deliver(const Pair& pair, const Side& self, const Side& other, Callback callback,
                             bool needTouching) {
    if (!*self.colliderAlive) return; // nothing more for a destroyed collider
    Send(self.collider->gameObject(), nullptr, pair, self, other, callback, needTouching);
    if (self.bodyObject) Send(self.bodyObject, &self.bodyObjectAlive, pair, self, other, callback, needTouching);
}

void ContactTracker::Send(GameObject* object, const std::shared_ptr<bool>* objectAlive, const Pair& pair,
                          const Side& self, const Side& other, Callback callback, bool needTouching) {
    if (objectAlive && !**objectAlive) return;
    if (!object->mayHaveBehaviours()) return; // a pin or a wall: nobody listens
    // Checked before the first call and again after every call: any callback may
    // destroy or deactivate either side, or end the contact.
    auto deliverable = [&] {
        return *self.colliderAlive && *other.colliderAlive && (!needTouching || pair.touching > 0) &&
               (!objectAlive || **objectAlive) && object->activeInHierarchy();
    };
    if (!deliverable()) return;
    const auto& components = object->components();
    const std::size_t n = components.size(); // what a callback adds waits for the next step
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = components[i]->asBehaviour();
        if (!b || !(b->overriddenCallbacks() & callback.bit) || !b->IsAlive() || !b->enabled()) continue;
        (b->*callback.fn)(other.collider);
        if (!deliverable()) return;
    }
}

std::size_t ContactTracker::touchingPairCount() const {
    std::size_t n = 0;
    for (const Pair& p : _triggers) n += p.touching > 0;
    for (const Pair& p : _collisions) n += p.touching > 0;
    return n;
}

void ContactTracker::Clear() {
    _triggers.clear();
    _collisions.clear();
    _index.Clear();
}

} // namespace Kestrune::Engine
