/*
 * Connects components and behaviours to their object, the current world's scheduler and the game
 * clock. Enabling a behaviour notifies it only while it is awake on an active object; sequences
 * and delayed calls are passed to the scheduler with the behaviour as their owner.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/platform/Log.h"

namespace Kestrune::Engine {

Transform& Component::transform() const { return _gameObject->transform; }
const std::string& Component::tag() const { return _gameObject->tag; }

bool Component::isActiveAndEnabled() const { return IsAlive() && _gameObject && _gameObject->activeInHierarchy(); }

bool Behaviour::isActiveAndEnabled() const { return _enabled && !_startFailed && Component::isActiveAndEnabled(); }

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // Before Awake or on an inactive object only the flag changes; GameObject::ActivateComponent
    // reads it when the object becomes active.
    if (!IsAlive() || !_awoken || !gameObject()->activeInHierarchy()) return;
    if (enabled && !_enabledNotified) {
        // Set before the callback, so that an OnEnable which disables its own behaviour gets the
        // matching OnDisable.
        _enabledNotified = true;
        OnEnable();
    } else if (!enabled && _enabledNotified) {
        _enabledNotified = false;
        OnDisable();
    }
}

namespace {
// Looked up on each call, so the timers are those of the world current at that moment.
Scheduler& Timers() { return World::Current().scheduler(); }
} // namespace

bool Behaviour::StartSequence(Sequence sequence) { return StartSequence({}, std::move(sequence)); }

bool Behaviour::StartSequence(const std::string& name, Sequence sequence) {
    if (!IsAlive() || !sequence.Valid()) return false;
    // An inactive object runs no sequences (deactivating one stops them), so one
    // started there would never be resumed by the rules; refuse it loudly.
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        Log::Warning("[Behaviour.StartSequence] " + (gameObject() ? gameObject()->name : std::string("?")) +
                     " is inactive; sequence " + (name.empty() ? std::string("(unnamed)") : name) + " not started");
        return false;
    }
    return Timers().Start(this, LifeToken(), name, std::move(sequence), Time::timeAsDouble(), Time::frameCount());
}

void Behaviour::StopSequence(const std::string& name) { Timers().Stop(this, name); }
void Behaviour::StopAllSequences() { Timers().StopAll(this); }
bool Behaviour::IsSequenceRunning(const std::string& name) const { return Timers().IsRunning(this, name); }
void Behaviour::Invoke(const std::string& name, float seconds, std::function<void()> fn) {
    // The delay becomes a due time on the game clock: 0.5 seconds asked for at 10.0 is due at
    // 10.5.
    Timers().Invoke(this, LifeToken(), name, Time::timeAsDouble() + seconds, std::move(fn));
}
void Behaviour::CancelInvoke(const std::string& name) { Timers().Cancel(this, name); }
void Behaviour::CancelAllInvokes() { Timers().CancelAll(this); }
bool Behaviour::IsInvoking(const std::string& name) const { return Timers().IsInvoking(this, name); }

} // namespace Kestrune::Engine
