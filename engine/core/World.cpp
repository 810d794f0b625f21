#include "engine/core/World.h"

#include "engine/loop/Time.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

namespace Kestrune::Engine {

namespace {
World*& CurrentSlot() {
    static World* current = nullptr;
    return current;
}

// Game time is a sum of float frame times and a wait is now + a float number of
// seconds, so "the frame the clock reaches t" can land a rounding error short of
// t. Anything within this slack (far below any frame time) counts as reached.
constexpr double kDueSlack = 1e-5;

std::string WhatOf(const std::exception_ptr& ex) {
    try {
        std::rethrow_exception(ex);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown exception";
}

std::string TypeNameOf(const Behaviour* b) {
    const char* raw = typeid(*b).name();
    int status = 0;
    char* pretty = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string out = (status == 0 && pretty) ? pretty : raw;
    std::free(pretty);
    return out;
}

// An exception escaping a callback is logged and ends only that call; the rest of
// the frame goes on. The first trace line names the callback, so two different
// failing callbacks never share a trace (the crash reporter groups by trace).
void LogEscaped(const Behaviour* b, const char* callback, const std::exception_ptr& ex) {
    std::string where = TypeNameOf(b) + "." + callback;
    std::string object = b->gameObject() ? b->gameObject()->name : std::string("?");
    Log::Exception("Exception in " + where + " of " + object + ": " + WhatOf(ex), where + "\n" + Log::CaptureStackTrace(2));
}
} // namespace

World::World() : _previous(CurrentSlot()) { CurrentSlot() = this; }

World::~World() {
    // Sequences first: their frames may hold Refs into objects. Each list leaves
    // the world before it is destroyed, so a destructor that calls back finds
    // consistent (empty) lists.
    {
        auto sequences = std::move(_sequences);
        _sequences.clear();
        for (auto& e : sequences)
            if (*e->ownerAlive) e->owner->_sequenceEntries.clear();
    }
    {
        auto delayed = std::move(_delayed);
        _delayed.clear();
    }
    _behaviours.clear();
    _quiet.clear();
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
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        _behaviours.push_back(b);
        _quiet.push_back(0);
        _pendingStart.push_back(b);
    }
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
    for (Component* c : comps) {
        if (!c->IsAlive()) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c); b && b->_awoken) b->OnDestroy();
        c->OnDestroyed();
        c->MarkDestroyed();
    }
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
    if (auto* b = dynamic_cast<Behaviour*>(c); b && b->_awoken) b->OnDestroy();
    c->OnDestroyed();
    c->MarkDestroyed();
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
constexpr std::uint8_t kQuietFixedUpdate = 1, kQuietUpdate = 2, kQuietLateUpdate = 4;
const Behaviour* baseCallbackOf = nullptr; // main thread only, like every callback

/// Calls `f` on every active, enabled behaviour of `list`, except those whose
/// `quiet` entry has `bit` set; a behaviour whose call reached the base class's
/// empty version gets the bit.
template <class F>
void ForEachActive(const std::vector<Behaviour*>& list, std::vector<std::uint8_t>* quiet, std::uint8_t bit, const char* callback,
                   F&& f) {
    // Snapshot by count: behaviours added during the pass start next pass;
    // destroyed or inactive ones are skipped. Indexing (not iterators) because
    // a callback may add behaviours and so grow the vectors.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (quiet && ((*quiet)[i] & bit)) continue;
        Behaviour* b = list[i];
        if (!b->isActiveAndEnabled()) continue;
        baseCallbackOf = nullptr;
        try {
            f(b);
        } catch (...) {
            LogEscaped(b, callback, std::current_exception());
        }
        if (quiet && baseCallbackOf == b) (*quiet)[i] |= bit;
    }
}
} // namespace

void World::NoteBaseCallback(const Behaviour* b) { baseCallbackOf = b; }

void World::FixedUpdateAll() {
    ForEachActive(_behaviours, &_quiet, kQuietFixedUpdate, "FixedUpdate", [](Behaviour* b) {
        if (b->_started) b->FixedUpdate();
    });
}

void World::UpdateAll() {
    ForEachActive(_behaviours, &_quiet, kQuietUpdate, "Update", [](Behaviour* b) {
        if (b->_started) b->Update();
    });
}

void World::LateUpdateAll() {
    ForEachActive(_behaviours, &_quiet, kQuietLateUpdate, "LateUpdate", [](Behaviour* b) {
        if (b->_started) b->LateUpdate();
    });
}

void World::BroadcastApplicationPause(bool paused) {
    ForEachActive(_behaviours, nullptr, 0, "OnApplicationPause", [paused](Behaviour* b) {
        if (b->_awoken) b->OnApplicationPause(paused);
    });
}

// ---- sequences ----

void World::Step(SequenceEntry& e) {
    e.sequence.Resume();
    auto& promise = e.sequence.Promise();
    if (promise.exception) {
        std::string what = WhatOf(promise.exception);
        promise.exception = nullptr;
        // The trace was taken inside the coroutine, where it failed; the resume
        // point here would be the same for every sequence.
        std::string trace = promise.stackTrace.empty() ? Log::CaptureStackTrace(1) : std::move(promise.stackTrace);
        promise.stackTrace.clear();
        std::string object = *e.ownerAlive && e.owner->gameObject() ? e.owner->gameObject()->name : std::string("(destroyed)");
        Log::Exception("Exception in sequence " + (e.name.empty() ? std::string("(unnamed)") : e.name) + " of " + object + ": " + what,
                       trace);
        e.stopped = true;
        return;
    }
    if (e.sequence.Done()) e.stopped = true;
}

bool World::StartSequence(Behaviour* owner, const std::string& name, Sequence sequence) {
    if (!owner || !owner->IsAlive() || !sequence.Valid()) return false;
    // An inactive object runs no sequences (deactivating one stops them), so one
    // started there would never be resumed by the rules; refuse it loudly.
    if (!owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        Log::Warning("[Behaviour.StartSequence] " + (owner->gameObject() ? owner->gameObject()->name : std::string("?")) +
                     " is inactive; sequence " + (name.empty() ? std::string("(unnamed)") : name) + " not started");
        return false;
    }
    auto entry = std::make_unique<SequenceEntry>(SequenceEntry{owner, owner->LifeToken(), name, std::move(sequence)});
    SequenceEntry* e = entry.get();
    _sequences.push_back(std::move(entry));
    owner->_sequenceEntries.push_back(e);
    Step(*e);
    return !e->stopped;
}

void World::StopSequences(Behaviour* owner, const std::string& name) {
    for (SequenceEntry* e : owner->_sequenceEntries)
        if (e->name == name) e->stopped = true;
}

void World::StopAllSequences(Behaviour* owner) {
    for (SequenceEntry* e : owner->_sequenceEntries) e->stopped = true;
}

bool World::IsSequenceRunning(const Behaviour* owner, const std::string& name) const {
    for (const SequenceEntry* e : owner->_sequenceEntries)
        if (e->name == name && !e->stopped) return true;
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
        case WaitKind::Seconds: due = !endOfFrame && now + kDueSlack >= p.wakeTime; break;
        case WaitKind::Until: due = !endOfFrame && (!p.predicate || p.predicate()); break;
        case WaitKind::None: due = !endOfFrame; break;
        }
        if (due) Step(*e);
    }
    // Free finished ones (never while one of them runs).
    PruneSequences();
}

void World::PruneSequences() {
    std::size_t keep = 0;
    const std::size_t n = _sequences.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto& e = _sequences[i];
        if (e->stopped || !*e->ownerAlive) {
            if (*e->ownerAlive) {
                auto& mine = e->owner->_sequenceEntries;
                auto at = std::find(mine.begin(), mine.end(), e.get());
                if (at != mine.end()) {
                    *at = mine.back();
                    mine.pop_back();
                }
            }
            _finishedSequences.push_back(std::move(e));
        } else {
            if (keep != i) _sequences[keep] = std::move(e);
            ++keep;
        }
    }
    if (keep == n) return;
    _sequences.erase(_sequences.begin() + static_cast<std::ptrdiff_t>(keep), _sequences.end());
    _finishedSequences.clear();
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
    if (_delayed.empty()) return;
    const double now = Time::timeAsDouble();
    const std::size_t n = _delayed.size();
    bool anyDone = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (_delayed[i].done || !*_delayed[i].ownerAlive) {
            anyDone = true;
            continue;
        }
        if (now + kDueSlack < _delayed[i].due) continue;
        _delayed[i].done = true;
        anyDone = true;
        Behaviour* owner = _delayed[i].owner;
        auto fn = std::move(_delayed[i].fn); // the vector may grow while it runs
        if (!fn) continue;
        try {
            fn();
        } catch (...) {
            LogEscaped(owner, "Invoke", std::current_exception());
        }
    }
    if (anyDone) std::erase_if(_delayed, [](const DelayedCall& d) { return d.done || !*d.ownerAlive; });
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
            _quiet[keep] = _quiet[i];
            ++keep;
        }
        _behaviours.resize(keep);
        _quiet.resize(keep);
    }
    std::erase_if(_pendingStart, [](Behaviour* b) { return !b->IsAlive(); });
    std::erase_if(_pendingActivation, [](Component* c) { return !c->IsAlive(); });
    PruneSequences();
    std::erase_if(_delayed, [](const DelayedCall& d) { return !*d.ownerAlive; });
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
