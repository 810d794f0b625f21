#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace Kestrune::Engine {

Transform& Component::transform() const { return _gameObject->transform; }
const std::string& Component::tag() const { return _gameObject->tag; }

bool Component::isActiveAndEnabled() const { return IsAlive() && _gameObject && _gameObject->activeInHierarchy(); }

bool Behaviour::isActiveAndEnabled() const { return _enabled && !_startFailed && Component::isActiveAndEnabled(); }

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (!IsAlive() || !_awoken || !gameObject()->activeInHierarchy()) return;
    if (enabled && !_enabledNotified) {
        _enabledNotified = true;
        OnEnable();
    } else if (!enabled && _enabledNotified) {
        _enabledNotified = false;
        OnDisable();
    }
}

bool Behaviour::StartSequence(Sequence sequence) { return World::Current().StartSequence(this, {}, std::move(sequence)); }
bool Behaviour::StartSequence(const std::string& name, Sequence sequence) {
    return World::Current().StartSequence(this, name, std::move(sequence));
}
void Behaviour::StopSequence(const std::string& name) { World::Current().StopSequences(this, name); }
void Behaviour::StopAllSequences() { World::Current().StopAllSequences(this); }
bool Behaviour::IsSequenceRunning(const std::string& name) const { return World::Current().IsSequenceRunning(this, name); }
void Behaviour::Invoke(const std::string& name, float seconds, std::function<void()> fn) {
    World::Current().Invoke(this, name, seconds, std::move(fn));
}
void Behaviour::CancelInvoke(const std::string& name) { World::Current().CancelInvoke(this, name); }
void Behaviour::CancelAllInvokes() { World::Current().CancelAllInvokes(this); }
bool Behaviour::IsInvoking(const std::string& name) const { return World::Current().IsInvoking(this, name); }

// The base versions only tell the world that the behaviour has no use for them.
void Behaviour::FixedUpdate() { World::NoteBaseCallback(this); }
void Behaviour::Update() { World::NoteBaseCallback(this); }
void Behaviour::LateUpdate() { World::NoteBaseCallback(this); }

} // namespace Kestrune::Engine
