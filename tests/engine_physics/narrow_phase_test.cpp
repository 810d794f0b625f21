// Box2D's distance and time-of-impact queries run the engine's per-thread copies:
// they still stop fast bodies at thin walls, and a world stepping on one thread
// leaves every other thread's counts alone.
#include "engine_physics/PhysicsFixture.h"

#include "engine/physics/NarrowPhase.h"

#include <thread>

namespace Kestrune::Testing {
namespace {

struct Drop {
    float ballY = 0.f;
    NarrowPhase::Counts counts;
};

/// A ball shot down at 80 m/s (1.6 m per step) at a 5 cm floor, through a trigger
/// band on the way: only the time-of-impact query keeps it from passing through.
Drop DropFastBall() {
    HostConfig config;
    config.fixedFrameSeconds = 0.02;
    config.fixedDeltaTime = 0.02f;
    Host host(config);
    Physics2D physics(host);
    const NarrowPhase::Counts before = NarrowPhase::ThisThread();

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

    Drop d{ball->transform.position().y, NarrowPhase::ThisThread()};
    d.counts.impactCalls -= before.impactCalls;
    d.counts.distanceCalls -= before.distanceCalls;
    return d;
}

TEST(NarrowPhaseTest, QueriesStopFastBodiesAndCountOnTheirOwnThread) {
    ASSERT_TRUE(NarrowPhase::PerThread()) << "Box2D's queries still count in its shared variables";
    const NarrowPhase::Counts mainBefore = NarrowPhase::ThisThread();
    Drop onWorker;
    std::thread worker([&] { onWorker = DropFastBall(); });
    worker.join();
    const NarrowPhase::Counts mainAfter = NarrowPhase::ThisThread();

    EXPECT_NEAR(onWorker.ballY, 0.125f, 0.02f) << "rests on the floor, not under it";
    EXPECT_GT(onWorker.counts.impactCalls, 0);
    EXPECT_GT(onWorker.counts.distanceCalls, onWorker.counts.impactCalls) << "the trigger band asks too";
    EXPECT_EQ(mainAfter.impactCalls, mainBefore.impactCalls);
    EXPECT_EQ(mainAfter.distanceCalls, mainBefore.distanceCalls);

    const Drop onMain = DropFastBall();
    EXPECT_EQ(onMain.ballY, onWorker.ballY) << "the same fall on either thread";
    EXPECT_EQ(onMain.counts.impactCalls, onWorker.counts.impactCalls);
}

} // namespace
} // namespace Kestrune::Testing
