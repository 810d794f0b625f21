#pragma once

namespace Kestrune::Engine::NarrowPhase {

/// Box2D 2.4 counts every distance and time-of-impact query in process-wide
/// variables (b2_gjkCalls, b2_toiCalls, ...). With one world per thread, as when
/// several hosts play side by side, every thread writes the same cache line on
/// each query: a data race, and with continuous collision on it made the balance
/// tool's threads slower than separate processes. Where Box2D is a shared library
/// the engine carries the library's b2Distance and b2TimeOfImpact, the same
/// arithmetic line for line, with these counters kept per thread; the dynamic
/// linker then binds Box2D's own calls to them. A static Box2D (the web build)
/// keeps its own versions and runs on one thread.

/// What this thread's queries have counted since it started.
struct Counts {
    int distanceCalls = 0;
    int distanceIterations = 0;
    int distanceMaxIterations = 0;
    int impactCalls = 0;
    int impactIterations = 0;
    int impactMaxIterations = 0;
    int impactRootIterations = 0;
    int impactMaxRootIterations = 0;
};

Counts ThisThread();

/// True when Box2D's queries run the engine's per-thread versions.
bool PerThread();

/// Once per process, before the first world steps: sets up Box2D's contact tables
/// (which the library fills lazily at the first contact, unsafe when two threads
/// meet their first contact together) and checks that Box2D's queries reach the
/// per-thread versions, with one warning line if they do not. Every world calls it.
void Prepare();

} // namespace Kestrune::Engine::NarrowPhase
