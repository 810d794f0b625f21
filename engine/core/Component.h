#pragma once
#include "engine/core/Object.h"
#include "engine/sequence/Sequence.h"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

namespace Kestrune::Engine {

class GameObject;
class Transform;
class Collider2D;
class Behaviour;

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
    /// This component as a behaviour, or null: known from its type when it was added.
    Behaviour* asBehaviour() const { return _behaviour; }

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
    Behaviour* _behaviour = nullptr;
    bool _attached = false;
    bool _activeNotified = false;
};

/// The callbacks a behaviour's class may override, as bits. The host calls a
/// behaviour only for those its class (or a class between it and Behaviour)
/// overrides; AddComponent<T> finds them from T at compile time.
enum BehaviourCallback : std::uint16_t {
    kFixedUpdateCallback = 1u << 0,
    kUpdateCallback = 1u << 1,
    kLateUpdateCallback = 1u << 2,
    kApplicationPauseCallback = 1u << 3,
    kTriggerEnterCallback = 1u << 4,
    kTriggerStayCallback = 1u << 5,
    kTriggerExitCallback = 1u << 6,
    kCollisionEnterCallback = 1u << 7,
    kCollisionStayCallback = 1u << 8,
    kCollisionExitCallback = 1u << 9,
    /// The callbacks the frame passes call, in the low byte.
    kFrameCallbacks = kFixedUpdateCallback | kUpdateCallback | kLateUpdateCallback | kApplicationPauseCallback,
};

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
    /// The per-frame and contact callbacks are called only when the behaviour's
    /// class overrides them (see BehaviourCallback); overrides are public.
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    /// Once, when the behaviour or its object is destroyed: by Destroy, by a scene
    /// load, or by the teardown of its host (then with the host and its systems
    /// still there; see World). Not called when Awake never ran.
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

    /// The callbacks this behaviour's class overrides (BehaviourCallback bits).
    std::uint16_t overriddenCallbacks() const { return _callbacks; }

private:
    friend class GameObject;
    friend class World;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _startFailed = false;
    bool _enabledNotified = false;
    std::uint16_t _callbacks = 0;
};

/// The BehaviourCallback bits of the callbacks that T overrides (T or a class
/// between it and Behaviour): a member pointer to a callback T does not override
/// still has Behaviour's type.
template <class T>
constexpr std::uint16_t CallbacksOf() {
    static_assert(std::is_base_of_v<Behaviour, T>);
    std::uint16_t bits = 0;
#define KESTRUNE_CALLBACK(fn, bit)                                                                                     \
    if constexpr (!std::is_same_v<decltype(&T::fn), decltype(&Behaviour::fn)>) bits |= bit;
    KESTRUNE_CALLBACK(FixedUpdate, kFixedUpdateCallback)
    KESTRUNE_CALLBACK(Update, kUpdateCallback)
    KESTRUNE_CALLBACK(LateUpdate, kLateUpdateCallback)
    KESTRUNE_CALLBACK(OnApplicationPause, kApplicationPauseCallback)
    KESTRUNE_CALLBACK(OnTriggerEnter2D, kTriggerEnterCallback)
    KESTRUNE_CALLBACK(OnTriggerStay2D, kTriggerStayCallback)
    KESTRUNE_CALLBACK(OnTriggerExit2D, kTriggerExitCallback)
    KESTRUNE_CALLBACK(OnCollisionEnter2D, kCollisionEnterCallback)
    KESTRUNE_CALLBACK(OnCollisionStay2D, kCollisionStayCallback)
    KESTRUNE_CALLBACK(OnCollisionExit2D, kCollisionExitCallback)
#undef KESTRUNE_CALLBACK
    return bits;
}

} // namespace Kestrune::Engine
