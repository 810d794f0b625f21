#include "engine/physics/NarrowPhase.h"

#include "engine/physics/NarrowPhaseCounters.h"
#include "engine/platform/Log.h"

#include <box2d/box2d.h>

#include <mutex>

#if KESTRUNE_BOX2D_PER_THREAD_QUERIES
// The library's own counters: they stay at zero while its queries run ours.
extern B2_API int32 b2_toiCalls;
extern B2_API int32 b2_gjkCalls;
#endif

namespace Kestrune::Engine::NarrowPhase {

namespace {

bool perThread = false;

/// A ball dropped fast onto a floor and through a sensor: its first contacts fill
/// Box2D's contact tables, and the floor contact and the sensor take one
/// time-of-impact and one distance query each step.
void RunTinyWorld() {
    b2World world(b2Vec2(0.f, -10.f));
    b2BodyDef floorDef;
    b2Body* floor = world.CreateBody(&floorDef);
    b2PolygonShape box;
    box.SetAsBox(5.f, 0.5f);
    floor->CreateFixture(&box, 0.f);
    b2FixtureDef sensor;
    b2PolygonShape sensorBox;
    sensorBox.SetAsBox(1.f, 1.f, b2Vec2(0.f, 2.f), 0.f);
    sensor.shape = &sensorBox;
    sensor.isSensor = true;
    floor->CreateFixture(&sensor);

    b2BodyDef ballDef;
    ballDef.type = b2_dynamicBody;
    ballDef.position.Set(0.f, 3.f);
    ballDef.linearVelocity.Set(0.f, -60.f);
    b2Body* ball = world.CreateBody(&ballDef);
    b2CircleShape circle;
    circle.m_radius = 0.1f;
    ball->CreateFixture(&circle, 1.f);
    for (int i = 0; i < 8; ++i) world.Step(1.f / 60.f, 8, 3);
}

} // namespace

Counts ThisThread() {
#if KESTRUNE_BOX2D_PER_THREAD_QUERIES
    Counts c = Detail::impactCounts;
    c.distanceCalls = Detail::distanceCounts.distanceCalls;
    c.distanceIterations = Detail::distanceCounts.distanceIterations;
    c.distanceMaxIterations = Detail::distanceCounts.distanceMaxIterations;
    return c;
#else
    return {};
#endif
}

bool PerThread() {
    Prepare();
    return perThread;
}

void Prepare() {
    static std::once_flag once;
    std::call_once(once, [] {
#if KESTRUNE_BOX2D_PER_THREAD_QUERIES
        const int libraryBefore = b2_toiCalls + b2_gjkCalls;
        const Counts oursBefore = ThisThread();
        RunTinyWorld();
        const Counts oursAfter = ThisThread();
        perThread = b2_toiCalls + b2_gjkCalls == libraryBefore && oursAfter.impactCalls > oursBefore.impactCalls &&
                    oursAfter.distanceCalls > oursBefore.distanceCalls;
        if (!perThread)
            Log::Warning("[Physics2D] Box2D's distance and time-of-impact queries count in shared variables; worlds "
                         "on several threads will slow each other down");
#else
        RunTinyWorld();
#endif
    });
}

} // namespace Kestrune::Engine::NarrowPhase
