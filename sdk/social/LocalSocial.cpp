/*
 * Init itself only counts the call and posts a task. The flag that ActivateApp tests flips when
 * that task runs, so an activation right after Init is still refused.
 */
#include "sdk/social/LocalSocial.h"

#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"

#include <utility>

namespace Kestrune::Sdk {

LocalSocial::LocalSocial() : _state(std::make_shared<State>()) {}

bool LocalSocial::IsInitialized() const { return _state->initialized; }

void LocalSocial::Init(std::function<void()> onInitComplete) {
    ++_state->initCalls;
    Engine::MainThread::Post([state = _state, done = std::move(onInitComplete)] {
        // The flag goes up before the callback runs, so a callback that calls ActivateApp is
        // counted, not refused.
        state->initialized = true;
        if (done) done();
    });
}

void LocalSocial::ActivateApp() {
    if (!_state->initialized) {
        ++_state->refused;
        Engine::Log::Warning("[Social] app activation before the platform is initialised is ignored");
        return;
    }
    ++_state->activations;
}

int LocalSocial::activations() const { return _state->activations; }
int LocalSocial::refusedActivations() const { return _state->refused; }
int LocalSocial::initCalls() const { return _state->initCalls; }

} // namespace Kestrune::Sdk
