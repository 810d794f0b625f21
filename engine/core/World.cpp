#include "engine/core/World.h"

#include "engine/loop/Time.h"
#include "engine/platform/Assert.h"
#include "engine/platform/Demangle.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

namespace Kestrune::Engine {

namespace {
struct CurrentWorld {
    World* world = nullptr;
};
constinit ContextLocal<CurrentWorld> gCurrent; // a host's world is current in its context
World*& CurrentSlot() { return gCurrent.Get().world; }

std::string TypeNameOf(const Behaviour* b) { return TypeName(typeid(*b)); }

// An exception escaping a callback is logged and ends only that call; the rest of
// the frame goes on. The first trace line names the callback, so two different
// failing callbacks never share a trace (the crash reporter groups by trace).
void LogEscaped(const Behaviour* b, const char* callback, const std::exception_ptr& ex) {
    std::string where = TypeNameOf(b) + "." + callback;
    std::string object = b->gameObject() ? b->gameObject()->name : std::string("?");
    Log::Exception("Exception in " + where + " of " + object + ": " + Log::WhatOf(ex),
                   where + "\n" + Log::CaptureStackTrace(2));
}
} // namespace

World::World() : _previous(CurrentSlot()) { CurrentSlot() = this; }

World::~World() {
    DestroyAll();
    // Sequences and delayed calls first: their frames may hold Refs into objects.
    // Each list leaves the world before it is destroyed, so a destructor that
    // calls back finds consistent (empty) lists.
    _scheduler.Clear();
    _behaviours.clear();
    _callbacks.clear();
    _pendingStart.clear();
    _pendingActivation.clear();
    {
        auto objects = std::move(_objects);
        _objects.clear();
    }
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
    if (Behaviour* b = c->asBehaviour()) {
        _behaviours.push_back(b);
        _callbacks.push_back(static_cast<std::uint8_t>(b->_callbacks & kFrameCallbacks));
        _pendingStart.push_back(b);
    }
}

void World::CheckLists() const {
    KESTRUNE_ASSERT(_callbacks.size() == _behaviours.size(), "every behaviour has its callback bits beside it");
    KESTRUNE_ASSERT(_buildDepth >= 0, "builds close as often as they open");
}

void World::TearDown(Component* c) {
    Behaviour* b = c->asBehaviour();
    if (b && b->_awoken) b->OnDestroy();
    c->OnDestroyed();
    c->MarkDestroyed();
    if (b) _scheduler.Forget(b);
}

void World::BeginBuild() { ++_buildDepth; }

void World::EndBuild() {
    if (_buildDepth == 0) return;
    if (--_buildDepth > 0) return;
    // Awake in the order the components were added. The list is taken out first:
    // a template instantiated from an Awake opens its own build, whose Awakes run
    // before that Instantiate returns, instead of sharing (and clearing) this list.
    std::vector<Component*> pending;
    pending.swap(_pendingActivation);
    for (Component* c : pending)
        if (c->IsAlive()) c->gameObject()->ActivateComponent(c);
}

void World::DestroyTree(GameObject* o) {
    if (o->_destroyed) return;
    bool wasActive = o->activeInHierarchy();
    std::vector<Component*> comps;
    for (auto& c : o->_components) comps.push_back(c.get());
    if (wasActive)
        for (Component* c : comps)
            if (c->IsAlive()) o->DeactivateComponent(c);
    for (Component* c : comps)
        if (c->IsAlive()) TearDown(c);
    o->_destroyed = true;
    o->MarkDestroyed();
    _destroyedObjects.push_back(o);
    // A teardown callback may have moved this object under a live parent.
    if (o->_parent && !o->_parent->_destroyed) _touched.push_back(o->_parent);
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
    _touched.push_back(o);
    o->DeactivateComponent(c);
    TearDown(c);
}

void World::RunPendingStarts() {
    if (_pendingStart.empty()) return;
    // Start once, before the first Update; behaviours not yet active wait here.
    // The two buffers trade places, so waiting behaviours cost no allocation.
    _startScratch.swap(_pendingStart);
    for (std::size_t i = 0; i < _startScratch.size(); ++i) {
        Behaviour* b = _startScratch[i];
        if (!b->IsAlive() || b->_started) continue;
        if (!b->_awoken || !b->isActiveAndEnabled()) {
            _pendingStart.push_back(b);
            continue;
        }
        b->_started = true;
        try {
            b->Start();
        } catch (...) {
            // Half set up: kept out of every later callback and UI event.
            b->_startFailed = true;
            LogEscaped(b, "Start", std::current_exception());
        }
    }
    _startScratch.clear();
}

namespace {
/// Calls `f` on every active, enabled behaviour of `list` whose class overrides
/// the callback `bit` (its entry in `callbacks`).
template <class F>
void ForEachActive(const std::vector<Behaviour*>& list, const std::vector<std::uint8_t>& callbacks, std::uint8_t bit,
                   const char* callback, F&& f) {
    // Snapshot by count: behaviours added during the pass start next pass;
    // destroyed or inactive ones are skipped. Indexing (not iterators) because
    // a callback may add behaviours and so grow the vectors.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!(callbacks[i] & bit)) continue;
        Behaviour* b = list[i];
        if (!b->isActiveAndEnabled()) continue;
        try {
            f(b);
        } catch (...) {
            LogEscaped(b, callback, std::current_exception());
        }
    }
}
} // namespace

void World::FixedUpdateAll() {
    ForEachActive(_behaviours, _callbacks, kFixedUpdateCallback, "FixedUpdate", [](Behaviour* b) {
        if (b->_started) b->FixedUpdate();
    });
}

void World::UpdateAll() {
    ForEachActive(_behaviours, _callbacks, kUpdateCallback, "Update", [](Behaviour* b) {
        if (b->_started) b->Update();
    });
}

void World::LateUpdateAll() {
    ForEachActive(_behaviours, _callbacks, kLateUpdateCallback, "LateUpdate", [](Behaviour* b) {
        if (b->_started) b->LateUpdate();
    });
}

void World::BroadcastApplicationPause(bool paused) {
    ForEachActive(_behaviours, _callbacks, kApplicationPauseCallback, "OnApplicationPause", [paused](Behaviour* b) {
        if (b->_awoken) b->OnApplicationPause(paused);
    });
}

// ---- sequences and delayed calls ----

void World::ResumeSequences(bool endOfFrame) {
    if (!_scheduler.hasSequences()) return;
    const Time::State& t = Time::Mutable();
    _scheduler.Resume(endOfFrame, t.time, t.frameCount);
}

void World::RunDelayedCalls() {
    if (_scheduler.hasCalls()) _scheduler.RunDue(Time::timeAsDouble());
}

void World::SequenceFailed(const void* owner, bool ownerAlive, const std::string& name, const std::string& what,
                           const std::string& trace) {
    const auto* b = static_cast<const Behaviour*>(owner);
    std::string object = ownerAlive && b->gameObject() ? b->gameObject()->name : std::string("(destroyed)");
    Log::Exception("Exception in sequence " + (name.empty() ? std::string("(unnamed)") : name) + " of " + object +
                       ": " + what,
                   trace);
}

void World::CallFailed(const void* owner, const std::exception_ptr& error) {
    LogEscaped(static_cast<const Behaviour*>(owner), "Invoke", error);
}

// ---- end of frame ----

void World::FlushDestroyed() {
    if (!_anyDestroyed) return;
    _anyDestroyed = false;
    std::vector<GameObject*> destroyed, touched;
    destroyed.swap(_destroyedObjects);
    touched.swap(_touched);
    // A component added to an object while it was being torn down was never
    // marked; mark it now so that no list below keeps a pointer past the free.
    for (GameObject* o : destroyed)
        for (auto& c : o->_components)
            if (c->IsAlive()) c->MarkDestroyed();
    {
        std::size_t keep = 0;
        for (std::size_t i = 0; i < _behaviours.size(); ++i) {
            if (!_behaviours[i]->IsAlive()) continue;
            _behaviours[keep] = _behaviours[i];
            _callbacks[keep] = _callbacks[i];
            ++keep;
        }
        _behaviours.resize(keep);
        _callbacks.resize(keep);
    }
    std::erase_if(_pendingStart, [](Behaviour* b) { return !b->IsAlive(); });
    std::erase_if(_pendingActivation, [](Component* c) { return !c->IsAlive(); });
    _scheduler.Prune();
    for (GameObject* o : touched) {
        if (o->_destroyed) continue;
        // A child that a teardown callback moved under a live parent was still
        // destroyed with its old tree; its new parent must not keep it.
        std::erase_if(o->_children, [](GameObject* c) { return c->_destroyed; });
        std::erase_if(o->_components, [](const std::unique_ptr<Component>& c) { return !c->IsAlive(); });
    }
    // Out of the list first, then freed: a destructor that calls into the world
    // finds the list consistent.
    std::vector<std::unique_ptr<GameObject>> dying;
    std::size_t keep = 0;
    for (std::size_t i = 0; i < _objects.size(); ++i) {
        if (_objects[i]->_destroyed) {
            dying.push_back(std::move(_objects[i]));
        } else {
            if (keep != i) _objects[keep] = std::move(_objects[i]);
            ++keep;
        }
    }
    _objects.erase(_objects.begin() + static_cast<std::ptrdiff_t>(keep), _objects.end());
    dying.clear();
    CheckLists();
}

void World::DestroySceneObjects() {
    for (GameObject* root : Roots())
        if (!root->_keepAlive) Destroy(root);
}

void World::DestroyAll() {
    // A teardown callback may make objects (an effect on its way out); they go in
    // the next round. A callback that makes one every time would never end.
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<GameObject*> roots = Roots();
        if (roots.empty()) return;
        for (GameObject* root : roots) Destroy(root);
    }
    if (!Roots().empty())
        Log::Warning("[World.DestroyAll] objects made by teardown callbacks are freed without OnDestroy");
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

std::vector<GameObject*> World::FindAllWithTag(const std::string& tag, bool includeInactive) const {
    std::vector<GameObject*> out;
    for (auto& o : _objects)
        if (!o->_destroyed && (includeInactive || o->activeInHierarchy()) && o->tag == tag) out.push_back(o.get());
    return out;
}

std::size_t World::LiveObjectCount() const {
    std::size_t n = 0;
    for (auto& o : _objects)
        if (!o->_destroyed) ++n;
    return n;
}

GameObject* CreateGameObject(const std::string& name, GameObject* parent) {
    return World::Current().Create(name, parent);
}
void Destroy(GameObject* object) { World::Current().Destroy(object); }
void Destroy(Component* component) { World::Current().Destroy(component); }
std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag, bool includeInactive) {
    return World::Current().FindAllWithTag(tag, includeInactive);
}

} // namespace Kestrune::Engine
