// The Box2D the engine links is our own build of 2.4.1: its query statistics count
// per thread, its contact tables are filled safely, its profile timers are compiled
// out, and its time-of-impact query still stops fast bodies at thin walls.
#include "engine_physics/PhysicsFixture.h"

#include <box2d/b2_distance.h>
#include <box2d/b2_time_of_impact.h>
#include <box2d/box2d.h>

#include <functional>
#include <latch>
#include <thread>

namespace Kestrune::Testing {
namespace {

struct Counts {
    int impactCalls = 0;
    int distanceCalls = 0;
};
Counts ThisThread() { return {b2_toiCalls, b2_gjkCalls}; }

struct Drop {
    float ballY = 0.f;
    Counts counts;
};

/// A ball shot down at 80 m/s (1.6 m per step) at a 5 cm floor, through a trigger
/// band on the way: only the time-of-impact query keeps it from passing through.
Drop DropFastBall() {
    HostConfig config;
    config.fixedFrameSeconds = 0.02;
    config.fixedDeltaTime = 0.02f;
    Host host(config);
    Physics2D physics(host);
    const Counts before = ThisThread();

    GameObject* floor = CreateGameObject("floor");
    floor->AddComponent<BoxCollider2D>()->SetSize({4.f, 0.05f});
    GameObject* band = CreateGameObject("band");
    band->transform.localPosition = {0.f, 2.f, 0.f};
    auto* trigger = band->AddComponent<BoxCollider2D>();
    trigger->SetSize({4.f, 0.5f});
    trigger->SetTrigger(true);
    GameObject* ball = CreateGameObject("ball");
    ball->transform.localPosition = {0.f, 6.f, 0.f};
    ball->AddComponent<CircleCollider2D>()->SetRadius(0.1f);
    ball->AddComponent<RigidBody2D>()->SetVelocity({0.f, -80.f});
    const long long target = physics.stepCount() + 30;
    while (physics.stepCount() < target) host.RunFrame();

    const Counts after = ThisThread();
    return {ball->transform.position().y,
            {after.impactCalls - before.impactCalls, after.distanceCalls - before.distanceCalls}};
}

TEST(Box2DBuildTest, QueriesStopFastBodiesAndCountOnTheirOwnThread) {
    const Counts mainBefore = ThisThread();
    Drop onWorker;
    std::thread worker([&] { onWorker = DropFastBall(); });
    worker.join();
    const Counts mainAfter = ThisThread();

    EXPECT_NEAR(onWorker.ballY, 0.125f, 0.02f) << "rests on the floor, not under it";
    EXPECT_GT(onWorker.counts.impactCalls, 0);
    EXPECT_GT(onWorker.counts.distanceCalls, onWorker.counts.impactCalls) << "the trigger band asks too";
    EXPECT_EQ(mainAfter.impactCalls, mainBefore.impactCalls);
    EXPECT_EQ(mainAfter.distanceCalls, mainBefore.distanceCalls);

    const Drop onMain = DropFastBall();
    EXPECT_EQ(onMain.ballY, onWorker.ballY) << "the same fall on either thread";
    EXPECT_EQ(onMain.counts.impactCalls, onWorker.counts.impactCalls);
    EXPECT_EQ(onMain.counts.distanceCalls, onWorker.counts.distanceCalls);
}

// Box2D fills its contact tables at the first contact of the process; here two
// worlds on two threads make theirs at once (ThreadSanitizer, which runs these
// tests, reports a race if the filling is not safe).
TEST(Box2DBuildTest, WorldsOnTwoThreadsMakeTheirFirstContactsAtOnce) {
    struct Result {
        int contacts = 0;
        float ballY = 0.f;
    };
    std::latch start(2);
    auto play = [&start](Result& out) {
        b2World world(b2Vec2(0.f, -10.f));
        b2BodyDef groundDef;
        b2PolygonShape box;
        box.SetAsBox(5.f, 0.5f);
        world.CreateBody(&groundDef)->CreateFixture(&box, 0.f);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(0.f, 0.9f); // overlapping the ground: a contact in the first step
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        b2Body* ball = world.CreateBody(&def);
        ball->CreateFixture(&circle, 1.f);
        start.arrive_and_wait();
        for (int i = 0; i < 60; ++i) world.Step(1.f / 60.f, 8, 3);
        out = {world.GetContactCount(), ball->GetPosition().y};
    };
    Result a, b;
    std::thread ta(play, std::ref(a));
    std::thread tb(play, std::ref(b));
    ta.join();
    tb.join();
    EXPECT_EQ(a.contacts, 1);
    EXPECT_EQ(b.contacts, 1);
    EXPECT_NEAR(a.ballY, 1.f, 0.02f) << "rests on the ground";
    EXPECT_EQ(a.ballY, b.ballY);
}

// A system Box2D 2.4.1 calls itself 2.4.0 and keeps its clock-reading timers.
TEST(Box2DBuildTest, IsOurPatchedRelease) {
    EXPECT_EQ(Physics2D::LibraryVersion(), "2.4.1");

    b2World world(b2Vec2(0.f, -10.f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    for (int i = 0; i < 50; ++i) {
        def.position.Set(0.1f * i, 1.2f * i);
        world.CreateBody(&def)->CreateFixture(&circle, 1.f);
    }
    for (int i = 0; i < 60; ++i) world.Step(1.f / 60.f, 8, 3);
    const b2Profile& p = world.GetProfile();
    EXPECT_EQ(p.step + p.collide + p.solve + p.solveTOI + p.broadphase, 0.f) << "the profile timers are compiled out";
}

} // namespace
} // namespace Kestrune::Testing
