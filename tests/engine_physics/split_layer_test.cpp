#include "engine_physics/PhysicsFixture.h"

#include <memory>

namespace Kestrune::Testing {
namespace {

constexpr std::uint16_t kBall = 0x2;
constexpr std::uint16_t kBallMask = 0xFFFF & ~kBall;

/// Moves its object up at 1 m/s for `steps` physics steps.
class Lift : public Behaviour {
public:
    int steps = 0;
    void FixedUpdate() override {
        if (steps <= 0) return;
        --steps;
        transform().Translate({0.f, Time::deltaTime(), 0.f});
    }
};

/// A crowd of balls that pass through each other, dropped through a trigger band
/// onto a kinematic floor that then lifts them; once with every body in one Box2D
/// world and once with the balls spread over several. The game must not be able
/// to tell the two apart.
struct CrowdRun {
    struct Ball {
        GameObject* object; ///< gone with the run's host
        std::string name;
        float restY = 0.f, liftedY = 0.f, fallenY = 0.f;
    };
    std::vector<Ball> balls;
    std::vector<ContactEvent> events;
    std::size_t worlds = 0;

    int Count(const std::string& receiver, const std::string& kind, const std::string& other) const {
        int n = 0;
        for (const auto& e : events) n += e.receiver == receiver && e.kind == kind && e.other == other;
        return n;
    }
};

CrowdRun RunCrowd(bool split) {
    HostConfig config;
    config.fixedFrameSeconds = 0.02;
    config.fixedDeltaTime = 0.02f;
    Host host(config);
    Physics2D physics(host);
    if (split) physics.SetSplitLayer(kBall, 4);
    CrowdRun run;
    auto steps = [&](int n) {
        const long long target = physics.stepCount() + n;
        while (physics.stepCount() < target) host.RunFrame();
    };

    // The floor exists before the balls: each new world gets a copy of it.
    GameObject* floor = CreateGameObject("floor");
    floor->transform.localPosition = {0.f, -0.25f, 0.f};
    floor->AddComponent<RigidBody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    floor->AddComponent<BoxCollider2D>()->SetSize({20.f, 0.5f});
    auto* lift = floor->AddComponent<Lift>();

    for (int i = 0; i < 24; ++i) {
        GameObject* o = CreateGameObject("b" + std::to_string(i));
        // Two overlapping rows: the balls start inside each other.
        o->transform.localPosition = {-3.f + 0.25f * static_cast<float>(i % 12),
                                      2.f + 0.3f * static_cast<float>(i / 12), 0.f};
        o->AddComponent<RigidBody2D>();
        o->AddComponent<CircleCollider2D>()->SetRadius(0.25f);
        o->GetComponent<Collider2D>()->SetCollisionLayers(kBall, kBallMask);
        o->AddComponent<ContactRecorder>()->log = &run.events;
        run.balls.push_back({o, o->name});
    }
    // The band comes after the balls: it is made in every world that exists.
    GameObject* band = CreateGameObject("band");
    band->transform.localPosition = {0.f, 1.4f, 0.f};
    auto* box = band->AddComponent<BoxCollider2D>();
    box->SetSize({20.f, 0.2f});
    box->SetTrigger(true);

    steps(100);
    for (auto& b : run.balls) b.restY = b.object->transform.position().y;
    lift->steps = 25;
    steps(35);
    for (auto& b : run.balls) b.liftedY = b.object->transform.position().y;
    Destroy(floor);
    steps(40);
    for (auto& b : run.balls) b.fallenY = b.object->transform.position().y;
    run.worlds = physics.worldCount();
    return run;
}

TEST(SplitLayerTest, SpreadBallsMeetStaticAndKinematicBodiesAsInOneWorld) {
    const CrowdRun one = RunCrowd(false);
    const CrowdRun spread = RunCrowd(true);
    EXPECT_EQ(one.worlds, 1u);
    EXPECT_EQ(spread.worlds, 6u) << "24 balls, 4 per world";
    for (const CrowdRun* run : {&one, &spread}) {
        SCOPED_TRACE(run == &one ? "one world" : "spread");
        for (const auto& b : run->balls) {
            const std::string& name = b.name;
            SCOPED_TRACE(name);
            EXPECT_NEAR(b.restY, 0.25f, 0.02f) << "rests on the floor, through the other balls";
            EXPECT_NEAR(b.liftedY, 0.75f, 0.02f) << "the floor moved in every world";
            EXPECT_LT(b.fallenY, 0.f) << "the floor left every world";
            EXPECT_EQ(run->Count(name, "TriggerEnter", "band"), 1);
            EXPECT_EQ(run->Count(name, "TriggerExit", "band"), 1);
        }
    }
    for (const CrowdRun* run : {&one, &spread})
        for (const auto& e : run->events)
            if (e.other != "band" && e.other != "floor") ADD_FAILURE() << e.receiver << " met " << e.other;
    // The same contacts at the same steps, ball by ball (the floor's own hop
    // included: a ball lifted at 1 m/s flies on when the floor stops).
    auto changes = [](const CrowdRun& run, const std::string& name) {
        std::vector<std::string> out;
        for (const auto& e : run.events)
            if (e.receiver == name && e.kind.find("Stay") == std::string::npos)
                out.push_back(e.kind + ":" + e.other + "@" + std::to_string(e.step));
        return out;
    };
    for (std::size_t i = 0; i < one.balls.size(); ++i) {
        EXPECT_EQ(changes(one, one.balls[i].name), changes(spread, spread.balls[i].name));
        EXPECT_GE(changes(one, one.balls[i].name).size(), 4u);
        EXPECT_NEAR(one.balls[i].restY, spread.balls[i].restY, 1e-4f);
        EXPECT_NEAR(one.balls[i].liftedY, spread.balls[i].liftedY, 1e-4f);
    }
}

using SplitLayerBodiesTest = PhysicsTest;

TEST_F(SplitLayerBodiesTest, BodyMovesWorldsWhenItsLayerOrTypeChanges) {
    physics.SetSplitLayer(kBall, 1);
    physics.SetGravity({0.f, 0.f});
    GameObject* filler = Ball("filler", {0.f, 5.f}); // takes the first world's place
    filler->GetComponent<Collider2D>()->SetCollisionLayers(kBall, kBallMask);
    GameObject* ball = Ball("ball", {0.f, 0.f});
    auto* collider = ball->GetComponent<Collider2D>();
    auto* rb = ball->GetComponent<RigidBody2D>();
    collider->SetCollisionLayers(kBall, kBallMask);
    ASSERT_EQ(physics.worldCount(), 2u);
    Record(ball);
    // A dynamic box outside the layer lives in the first world; a static wall in all.
    GameObject* box = Make("box", {2.f, 0.f});
    box->AddComponent<RigidBody2D>();
    box->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.5f});
    Block("wall", {-2.f, 0.f}, {0.5f, 4.f});

    // Kinematic for a while (a body in every world), then dynamic again.
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    Steps(2);
    rb->SetBodyType(RigidbodyType2D::Dynamic);
    rb->SetVelocity({3.f, 0.f});
    Steps(60);
    EXPECT_GT(ball->transform.position().x, 3.f) << "passed through the box of the other world";
    EXPECT_EQ(Count("ball", "CollisionEnter"), 0);

    // Out of the layer while moving: it keeps its motion and meets the box now.
    rb->SetVelocity({-3.f, 0.f});
    collider->SetCollisionLayers(kBall, 0xFFFF);
    EXPECT_FLOAT_EQ(rb->velocity().x, -3.f);
    Steps(40);
    EXPECT_EQ(Seen("ball").front().substr(0, 18), "CollisionEnter:box");
    EXPECT_NEAR(rb->velocity().x, -1.5f, 0.1f) << "the box took half of the ball's motion";

    // Back into the layer.
    events.clear();
    collider->SetCollisionLayers(kBall, kBallMask);
    rb->SetVelocity({-3.f, 0.f});
    Steps(60);
    // Leaving the box's world parts it from the box; the wall is in every world.
    EXPECT_EQ(Seen("ball").front().substr(0, 18), "CollisionExit:box@");
    EXPECT_EQ(Count("ball", "CollisionEnter"), 1);
    EXPECT_EQ(Seen("ball")[1].substr(0, 20), "CollisionEnter:wall@");
    EXPECT_NEAR(ball->transform.position().x, -1.5f, 0.05f) << "resting against the wall";
}

} // namespace
} // namespace Kestrune::Testing
