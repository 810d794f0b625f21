#include "engine/core/World.h"

#include "engine/loop/Time.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <exception>

namespace Kestrune::Engine {

namespace {
World*& CurrentSlot() {
    static World* current = nullptr;
    return current;
}
} // namespace

World::World() : _previous(CurrentSlot()) { CurrentSlot() = this; }

World::~World() {
    // Sequences first: their frames may hold Refs into objects.
    _sequences.clear();
    _delayed.clear();
    _objects.clear();
    if (CurrentSlot() == this) CurrentSlot() = _previous;
}

World& World::Current() { return *CurrentSlot(); }
bool World::HasCurrent() { return CurrentSlot() != nullptr; }

GameObject* World::Create(const std::string& name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(name);
    GameObject* o = owned.get();
    o->_world = this;
    o->_scene = currentScene;
    _objects.push_back(std::move(owned));
    if (parent) o->SetParent(parent, false);
    return o;
}

void World::Register(Component* c) {
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        _behaviours.push_back(b);
        _pendingStart.push_back(b);
    }
}

void World::BeginBuild() { ++_buildDepth; }

void World::EndBuild() {
    if (_buildDepth == 0) return;
    if (--_buildDepth > 0) return;
    // Awake in the order the components were added; an Awake that builds more
    // objects appends to the list, which this loop then reaches too.
    for (std::size_t i = 0; i < _pendingActivation.size(); ++i) {
        Component* c = _pendingActivation[i];
        if (c->IsAlive()) c->gameObject()->ActivateComponent(c);
    }
    _pendingActivation.clear();
}

void World::DestroyTree(GameObject* o) {
    if (o->_destroyed) return;
    bool wasActive = o->activeInHierarchy();
    std::vector<Component*> comps;
    for (auto& c : o->_components) comps.push_back(c.get());
    if (wasActive)
        for (Component* c : comps)
            if (c->IsAlive()) o->DeactivateComponent(c);
    for (Component* c : comps) {
        if (!c->IsAlive()) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c); b && b->_awoken) b->OnDestroy();
        c->OnDestroyed();
        c->MarkDestroyed();
    }
    o->_destroyed = true;
    o->MarkDestroyed();
    std::vector<GameObject*> kids = o->_children;
    for (GameObject* k : kids) DestroyTree(k);
}

void World::Destroy(GameObject* o) {
    if (!o || o->_destroyed) return;
    _anyDestroyed = true;
    if (o->_parent) {
        std::erase(o->_parent->_children, o);
        o->_parent = nullptr;
    }
    DestroyTree(o);
}

void World::Destroy(Component* c) {
    if (!c || !c->IsAlive()) return;
    _anyDestroyed = true;
    GameObject* o = c->gameObject();
    o->DeactivateComponent(c);
    if (auto* b = dynamic_cast<Behaviour*>(c); b && b->_awoken) b->OnDestroy();
    c->OnDestroyed();
    c->MarkDestroyed();
}

void World::RunPendingStarts() {
    if (_pendingStart.empty()) return;
    // Start once, before the first Update; behaviours not yet active wait here.
    std::vector<Behaviour*> pending;
    pending.swap(_pendingStart);
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Behaviour* b = pending[i];
        if (!b->IsAlive() || b->_started) continue;
        if (!b->isActiveAndEnabled()) {
            _pendingStart.push_back(b);
            continue;
        }
        b->_started = true;
        b->Start();
    }
}

namespace {
template <class F>
void ForEachActive(const std::vector<Behaviour*>& list, F&& f) {
    // Snapshot by count: behaviours added during the pass start next pass;
    // destroyed or inactive ones are skipped.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = list[i];
        if (b->isActiveAndEnabled()) f(b);
    }
}
} // namespace

void World::FixedUpdateAll() {
    ForEachActive(_behaviours, [](Behaviour* b) {
        if (b->_started) b->FixedUpdate();
    });
}

void World::UpdateAll() {
    ForEachActive(_behaviours, [](Behaviour* b) {
        if (b->_started) b->Update();
    });
}

void World::LateUpdateAll() {
    ForEachActive(_behaviours, [](Behaviour* b) {
        if (b->_started) b->LateUpdate();
    });
}

void World::BroadcastApplicationPause(bool paused) {
    ForEachActive(_behaviours, [paused](Behaviour* b) { b->OnApplicationPause(paused); });
}

// ---- sequences ----

void World::Step(SequenceEntry& e) {
    e.sequence.Resume();
    auto& promise = e.sequence.Promise();
    if (promise.exception) {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(promise.exception);
        } catch (const std::exception& ex) {
            what = ex.what();
        } catch (...) {
        }
        promise.exception = nullptr;
        Log::Exception("Exception in sequence " + (e.name.empty() ? std::string("(unnamed)") : e.name) + ": " + what,
                       Log::CaptureStackTrace(1));
        e.stopped = true;
        return;
    }
    if (e.sequence.Done()) e.stopped = true;
}

bool World::StartSequence(Behaviour* owner, const std::string& name, Sequence sequence) {
    if (!owner || !owner->IsAlive() || !sequence.Valid()) return false;
    auto entry = std::make_unique<SequenceEntry>(SequenceEntry{owner, owner->LifeToken(), name, std::move(sequence)});
    SequenceEntry* e = entry.get();
    _sequences.push_back(std::move(entry));
    Step(*e);
    return !e->stopped;
}

void World::StopSequences(Behaviour* owner, const std::string& name) {
    for (auto& e : _sequences)
        if (e->owner == owner && e->name == name) e->stopped = true;
}

void World::StopAllSequences(Behaviour* owner) {
    for (auto& e : _sequences)
        if (e->owner == owner) e->stopped = true;
}

bool World::IsSequenceRunning(const Behaviour* owner, const std::string& name) const {
    for (auto& e : _sequences)
        if (e->owner == owner && e->name == name && !e->stopped && *e->ownerAlive) return true;
    return false;
}

std::size_t World::RunningSequenceCount() const {
    std::size_t n = 0;
    for (auto& e : _sequences)
        if (!e->stopped && *e->ownerAlive) ++n;
    return n;
}

void World::ResumeSequences(bool endOfFrame) {
    const std::size_t n = _sequences.size();
    const double now = Time::timeAsDouble();
    const long long frame = Time::frameCount();
    for (std::size_t i = 0; i < n; ++i) {
        SequenceEntry* e = _sequences[i].get();
        if (e->stopped) continue;
        if (!*e->ownerAlive) {
            e->stopped = true;
            continue;
        }
        auto& p = e->sequence.Promise();
        bool due = false;
        switch (p.kind) {
        case WaitKind::EndOfFrame: due = endOfFrame; break;
        case WaitKind::NextFrame: due = !endOfFrame && frame > p.frame; break;
        case WaitKind::Seconds: due = !endOfFrame && now >= p.wakeTime; break;
        case WaitKind::Until: due = !endOfFrame && (!p.predicate || p.predicate()); break;
        case WaitKind::None: due = !endOfFrame; break;
        }
        if (due) Step(*e);
    }
    // Free finished ones (never while one of them runs).
    std::erase_if(_sequences, [](const std::unique_ptr<SequenceEntry>& e) { return e->stopped || !*e->ownerAlive; });
}

// ---- delayed calls ----

void World::Invoke(Behaviour* owner, const std::string& name, float seconds, std::function<void()> fn) {
    if (!owner || !owner->IsAlive()) return;
    _delayed.push_back(DelayedCall{owner, owner->LifeToken(), name, Time::timeAsDouble() + seconds, std::move(fn)});
}

void World::CancelInvoke(Behaviour* owner, const std::string& name) {
    for (auto& d : _delayed)
        if (d.owner == owner && d.name == name) d.done = true;
}

void World::CancelAllInvokes(Behaviour* owner) {
    for (auto& d : _delayed)
        if (d.owner == owner) d.done = true;
}

bool World::IsInvoking(const Behaviour* owner, const std::string& name) const {
    for (auto& d : _delayed)
        if (d.owner == owner && d.name == name && !d.done && *d.ownerAlive) return true;
    return false;
}

std::size_t World::PendingDelayedCallCount() const {
    std::size_t n = 0;
    for (auto& d : _delayed)
        if (!d.done && *d.ownerAlive) ++n;
    return n;
}

void World::RunDelayedCalls() {
    const double now = Time::timeAsDouble();
    const std::size_t n = _delayed.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (_delayed[i].done || !*_delayed[i].ownerAlive || now < _delayed[i].due) continue;
        _delayed[i].done = true;
        auto fn = std::move(_delayed[i].fn); // the vector may grow while it runs
        if (fn) fn();
    }
    std::erase_if(_delayed, [](const DelayedCall& d) { return d.done || !*d.ownerAlive; });
}

// ---- end of frame ----

void World::FlushDestroyed() {
    if (!_anyDestroyed) return;
    _anyDestroyed = false;
    std::erase_if(_behaviours, [](Behaviour* b) { return !b->IsAlive(); });
    std::erase_if(_pendingStart, [](Behaviour* b) { return !b->IsAlive(); });
    std::erase_if(_sequences, [](const std::unique_ptr<SequenceEntry>& e) { return !*e->ownerAlive; });
    std::erase_if(_delayed, [](const DelayedCall& d) { return !*d.ownerAlive; });
    for (auto& o : _objects)
        if (!o->_destroyed) std::erase_if(o->_components, [](const std::unique_ptr<Component>& c) { return !c->IsAlive(); });
    std::erase_if(_objects, [](const std::unique_ptr<GameObject>& o) { return o->_destroyed; });
}

void World::DestroySceneObjects() {
    for (GameObject* root : Roots())
        if (!root->_keepAlive) Destroy(root);
}

std::vector<GameObject*> World::Roots() const {
    std::vector<GameObject*> roots;
    for (auto& o : _objects)
        if (!o->_destroyed && !o->_parent) roots.push_back(o.get());
    return roots;
}

GameObject* World::FindByName(const std::string& name) const {
    for (auto& o : _objects)
        if (!o->_destroyed && o->activeInHierarchy() && o->name == name) return o.get();
    return nullptr;
}

GameObject* World::FindWithTag(const std::string& tag) const {
    for (auto& o : _objects)
        if (!o->_destroyed && o->activeInHierarchy() && o->tag == tag) return o.get();
    return nullptr;
}

std::size_t World::LiveObjectCount() const {
    std::size_t n = 0;
    for (auto& o : _objects)
        if (!o->_destroyed) ++n;
    return n;
}

GameObject* CreateGameObject(const std::string& name, GameObject* parent) { return World::Current().Create(name, parent); }
void Destroy(GameObject* object) { World::Current().Destroy(object); }
void Destroy(Component* component) { World::Current().Destroy(component); }

} // namespace Kestrune::Engine
