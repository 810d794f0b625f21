#pragma once
#include "engine/core/Object.h"
#include "engine/sequence/Sequence.h"

#include <functional>
#include <string>
#include <vector>

namespace Kestrune::Engine {

class GameObject;
class Transform;
class Collider2D;

/// A part of a game object. Engine systems (bodies, renderers, UI) derive from it
/// directly and use the activation hooks; game code derives from Behaviour.
class Component : public Object {
public:
    ~Component() override = default;
    GameObject* gameObject() const { return _gameObject; }
    Transform& transform() const;
    const std::string& tag() const;
    /// Alive, on a live object that is active in the hierarchy, and (for behaviours) enabled.
    virtual bool isActiveAndEnabled() const;

protected:
    /// Engine hooks, called by the object: after the component was added (and the
    /// object built), when it becomes active in the hierarchy, when it stops being
    /// active (also just before it is destroyed), and once when it is destroyed.
    virtual void OnAttached() {}
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}
    virtual void OnDestroyed() {}

private:
    friend class GameObject;
    friend class World;
    GameObject* _gameObject = nullptr;
    bool _attached = false;
    bool _activeNotified = false;
};

struct SequenceEntry;

/// Game logic attached to an object. The host calls the callbacks in the order of
/// the frame contract; none reaches a behaviour after Destroy.
class Behaviour : public Component {
public:
    /// Turns the behaviour on or off (OnEnable / OnDisable as it changes).
    void SetEnabled(bool enabled);
    bool enabled() const { return _enabled; }
    /// False also for a behaviour whose Start threw: it is left half set up, so no
    /// later callback, sequence or UI event may reach it.
    bool isActiveAndEnabled() const override;
    /// Start threw; the behaviour stays out of the frame for good.
    bool startFailed() const { return _startFailed; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    /// The per-frame callbacks. A behaviour that does not override one is not
    /// called for it again after the first time (its base version tells the
    /// world so); an override should therefore not call these base versions.
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
    virtual void OnTriggerStay2D(Collider2D* /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
    virtual void OnCollisionEnter2D(Collider2D* /*other*/) {}
    virtual void OnCollisionStay2D(Collider2D* /*other*/) {}
    virtual void OnCollisionExit2D(Collider2D* /*other*/) {}

    /// Starts a sequence owned by this behaviour: it runs at once up to its first
    /// wait. Returns false when it already ended there (or the behaviour is gone).
    bool StartSequence(Sequence sequence);
    /// The same, under a name that StopSequence can use.
    bool StartSequence(const std::string& name, Sequence sequence);
    /// Ends every running sequence of that name on this behaviour.
    void StopSequence(const std::string& name);
    void StopAllSequences();
    bool IsSequenceRunning(const std::string& name) const;

    /// Runs `fn` once after `seconds` of game time, under `name`.
    void Invoke(const std::string& name, float seconds, std::function<void()> fn);
    /// Cancels every pending call of that name on this behaviour (nothing pending: no-op).
    void CancelInvoke(const std::string& name);
    void CancelAllInvokes();
    bool IsInvoking(const std::string& name) const;

private:
    friend class GameObject;
    friend class World;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _startFailed = false;
    bool _enabledNotified = false;
    /// This behaviour's entries in the world's list of sequences.
    std::vector<SequenceEntry*> _sequenceEntries;
};

} // namespace Kestrune::Engine
