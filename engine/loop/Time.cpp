/*
 * Keeps one set of clock values for the current context: the getters read it and the host writes
 * it through Mutable(), so a change shows in the next call.
 */
#include "engine/loop/Time.h"

#include "engine/platform/HostContext.h"

namespace Kestrune::Engine {

namespace {
constinit ContextLocal<Time::State> gTime;
} // namespace

Time::State& Time::Mutable() { return gTime.Get(); }

float Time::deltaTime() {
    const State& s = Mutable();
    // With the default step, a caller inside a fixed step gets 0.02, whatever the frame's length.
    return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime;
}
float Time::fixedDeltaTime() { return Mutable().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) { Mutable().fixedDeltaTime = seconds; }
float Time::time() { return static_cast<float>(Mutable().time); }
double Time::timeAsDouble() { return Mutable().time; }
float Time::unscaledDeltaTime() { return Mutable().unscaledDeltaTime; }
double Time::realtimeSinceStartup() { return Mutable().realtime; }
long long Time::frameCount() { return Mutable().frameCount; }
float Time::timeScale() { return Mutable().timeScale; }
// A negative scale is stored as 0.
void Time::SetTimeScale(float scale) { Mutable().timeScale = scale < 0.f ? 0.f : scale; }

} // namespace Kestrune::Engine
