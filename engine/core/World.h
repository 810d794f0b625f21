#pragma once
#include "engine/core/GameObject.h"
#include "engine/sequence/Scheduler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kestrune::Engine {

/// Owns every game object of the running host and the list of behaviours in
/// creation order; its scheduler holds their sequences and delayed calls. The
/// host's frame function drives it; nothing here decides the order of phases.
///
/// Teardown: when the host (or a world of its own) goes, every object still alive,
/// kept-alive ones included, is destroyed as by Destroy before anything is freed:
/// its behaviours get OnDisable and OnDestroy (those that had their Awake), roots
/// in creation order, while the host and its systems still exist. So a behaviour
/// that publishes itself (a static `instance`) withdraws in OnDestroy, and a second
/// session in the same process never finds the first one's objects.
class World : private SchedulerReporter {
public:
    World();
    /// Tears down (see above) if that has not happened yet, then frees everything.
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world of the running host.
    static World& Current();
    static bool HasCurrent();

    /// The sequences and delayed calls of this world's behaviours.
    Scheduler& scheduler() { return _scheduler; }
    const Scheduler& scheduler() const { return _scheduler; }

    /// Makes a new, active object at the top level (or under `parent`, local origin).
    GameObject* Create(const std::string& name, GameObject* parent = nullptr);
    /// Destroys an object with all its children, or one component. Takes effect at
    /// once for behaviour (no further callbacks, contacts, sequences or delayed
    /// calls); memory is freed by FlushDestroyed at the end of the frame.
    void Destroy(GameObject* object);
    void Destroy(Component* component);

    /// While a build is open, components added get Awake/OnEnable only when the
    /// outermost build closes, so a template's whole tree exists before any Awake.
    void BeginBuild();
    void EndBuild();

    // --- frame phases (called by the host) ---
    void RunPendingStarts();
    void FixedUpdateAll();
    void UpdateAll();
    void LateUpdateAll();
    void BroadcastApplicationPause(bool paused);
    /// Resumes the sequences that are due at this frame's time: the normal phase
    /// (endOfFrame false) or the end-of-frame phase.
    void ResumeSequences(bool endOfFrame);
    /// Runs the delayed calls whose time has come.
    void RunDelayedCalls();
    void FlushDestroyed();
    /// Destroys every object that is not kept alive (a scene unload).
    void DestroySceneObjects();
    /// Destroys every object, kept-alive ones too, with their OnDisable and
    /// OnDestroy; objects that those callbacks make are destroyed as well (a few
    /// rounds; any left after that are freed without callbacks, with a warning).
    /// The host calls it first thing in its destructor; calling it again does nothing
    /// unless objects were made since.
    void DestroyAll();

    // --- queries ---
    std::vector<GameObject*> Roots() const;
    GameObject* FindByName(const std::string& name) const;
    GameObject* FindWithTag(const std::string& tag) const;
    /// Every live object with this tag, in the order the objects were made; only
    /// those active in the hierarchy unless `includeInactive`.
    std::vector<GameObject*> FindAllWithTag(const std::string& tag, bool includeInactive = false) const;
    /// Every live component of type T (or derived from it), in the order their
    /// objects were made; only those that are active and enabled unless
    /// `includeInactive`. A new list each time.
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : _objects) {
            if (o->_destroyed || (!includeInactive && !o->activeInHierarchy())) continue;
            for (const auto& c : o->components())
                if (auto* t = dynamic_cast<T*>(c.get());
                    t && c->IsAlive() && (includeInactive || c->isActiveAndEnabled()))
                    out.push_back(t);
        }
        return out;
    }
    std::size_t ObjectCount() const { return _objects.size(); }
    std::size_t LiveObjectCount() const;
    std::size_t BehaviourCount() const { return _behaviours.size(); }

    /// Build index that new objects belong to.
    int currentScene = 0;

private:
    friend class GameObject;

    void Register(Component* c);
    void DestroyTree(GameObject* object);
    /// A behaviour's OnDestroy, its death and the end of its sequences and calls.
    void TearDown(Component* c);
    /// Checks the lists kept side by side (debug builds).
    void CheckLists() const;

    // SchedulerReporter: the world names the behaviour and its object.
    void SequenceFailed(const void* owner, bool ownerAlive, const std::string& name, const std::string& what,
                        const std::string& trace) override;
    void CallFailed(const void* owner, const std::exception_ptr& error) override;

    std::vector<std::unique_ptr<GameObject>> _objects;
    /// Since the last flush: objects destroyed, and live objects that may hold a
    /// destroyed component or child. The flush looks at these, not at every object.
    std::vector<GameObject*> _destroyedObjects;
    std::vector<GameObject*> _touched;
    std::vector<Behaviour*> _behaviours;
    /// Beside each behaviour, which of the per-frame callbacks its class overrides
    /// (the low BehaviourCallback bits, one byte each): a pass reads these side by
    /// side and skips those without its callback, so a crowd of objects without an
    /// Update costs nothing in that pass.
    std::vector<std::uint8_t> _callbacks;
    std::vector<Behaviour*> _pendingStart;
    std::vector<Behaviour*> _startScratch; // reused by RunPendingStarts, no per-frame allocation
    std::vector<Component*> _pendingActivation;
    Scheduler _scheduler{*this};
    int _buildDepth = 0;
    bool _anyDestroyed = false;
    World* _previous = nullptr;
};

/// Shorthands for the current world.
GameObject* CreateGameObject(const std::string& name, GameObject* parent = nullptr);
void Destroy(GameObject* object);
void Destroy(Component* component);
/// World::FindAll and World::FindAllWithTag on the current world.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return World::Current().FindAll<T>(includeInactive);
}
std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag, bool includeInactive = false);

} // namespace Kestrune::Engine
