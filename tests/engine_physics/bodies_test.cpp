#include "engine_physics/PhysicsFixture.h"

#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"

#include <functional>

namespace Kestrune::Testing {
namespace {

using BodiesTest = PhysicsTest;

TEST_F(BodiesTest, ImpulseChangesVelocityAtOnceForceOverOneStep) {
    physics.SetGravity({0.f, 0.f});
    struct Case {
        ForceMode2D mode;
        float before, afterOne, afterTwo; // velocity x
    };
    // Mass 2 on a ball whose area would give 0.785 kg: the set mass counts.
    const float j = 3.f, m = 2.f, dt = 0.02f;
    const Case cases[] = {
        {ForceMode2D::Impulse, j / m, j / m, j / m},
        {ForceMode2D::Force, 0.f, j / m * dt, j / m * dt}, // cleared after its step
    };
    float y = 0.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode == ForceMode2D::Impulse ? "impulse" : "force");
        auto* rb = Ball("ball", {0.f, y}, 0.5f)->GetComponent<RigidBody2D>();
        rb->SetMass(m);
        rb->AddForce({j, 0.f}, c.mode);
        EXPECT_NEAR(rb->velocity().x, c.before, 1e-6f);
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.afterOne, 1e-6f);
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.afterTwo, 1e-6f);
        EXPECT_EQ(rb->velocity().y, 0.f);
        y += 5.f;
    }
}

/// Sweeps its object along world x at a steady speed, spinning, in FixedUpdate.
class Sweeper : public Behaviour {
public:
    float speed = 1.f;
    void FixedUpdate() override {
        transform().Translate({speed * Time::deltaTime(), 0.f, 0.f});
        transform().Rotate(150.f * Time::deltaTime());
    }
};

TEST_F(BodiesTest, SweepingKinematicPinUnderScaledParentPushesRestingBall) {
    Block("floor", {0.f, -0.25f}, {20.f, 0.5f});
    GameObject* ball = Ball("ball", {0.f, 0.25f});
    Steps(10); // settle

    // The field works in hundredths: the pin's radius 20 is 0.2 m in the world.
    GameObject* field = Make("field", {0.f, 0.f});
    field->transform.localScale = {0.01f, 0.01f, 1.f};
    GameObject* pin = Make("pin", {-100.f, 25.f}, field);
    pin->AddComponent<RigidBody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    pin->AddComponent<CircleCollider2D>()->SetRadius(20.f);
    pin->AddComponent<Sweeper>();

    Steps(100); // 2 s at 1 m/s: the pin goes from x -1 to +1

    const float pinX = pin->transform.position().x;
    EXPECT_NEAR(pinX, 1.f, 0.02f) << "the pin follows its transform, unhindered by the ball";
    EXPECT_FLOAT_EQ(pin->transform.localPosition.y, 25.f) << "physics never writes into a kinematic body's transform";
    const float ballX = ball->transform.position().x;
    EXPECT_GT(ballX, pinX + 0.2f) << "pushed ahead of the pin, not passed through";
    EXPECT_NEAR(ball->transform.position().y, 0.25f, 0.1f) << "pushed along the floor, not thrown";
    // Pushed by a moving body, not shoved out of a teleported one: it has the
    // pin's speed, and keeps rolling for a while after the pin stops.
    EXPECT_GT(ball->GetComponent<RigidBody2D>()->velocity().x, 0.5f);
}

TEST_F(BodiesTest, BodiesFollowTransformsTheGameMoves) {
    Block("floor", {0.f, -0.25f}, {40.f, 0.5f});
    GameObject* ball = Ball("ball", {0.f, 0.25f});
    auto* rb = ball->GetComponent<RigidBody2D>();
    Steps(80);
    ASSERT_FALSE(rb->IsAwake()) << "resting long enough to sleep";
    EXPECT_EQ(ball->transform.position().xy(), rb->position()) << "the step that put it to sleep was written back too";

    // A dynamic body placed by game code jumps there and falls from there.
    ball->transform.SetPosition({5.f, 3.f, 0.f});
    Steps(1);
    EXPECT_NEAR(rb->position().x, 5.f, 1e-5f);
    EXPECT_LT(rb->position().y, 3.f);
    Steps(80);
    EXPECT_NEAR(ball->transform.position().x, 5.f, 1e-3f);
    EXPECT_NEAR(ball->transform.position().y, 0.25f, 0.02f);

    // A static platform moved away from under a sleeping ball lets it fall.
    GameObject* shelf = Block("shelf", {20.f, 5.f}, {2.f, 0.5f});
    GameObject* sleeper = Ball("sleeper", {20.f, 5.5f});
    Steps(80);
    ASSERT_FALSE(sleeper->GetComponent<RigidBody2D>()->IsAwake());
    shelf->transform.SetPosition({30.f, 5.f, 0.f});
    Steps(30);
    EXPECT_LT(sleeper->transform.position().y, 4.5f);
}

TEST_F(BodiesTest, DynamicBodyUnderTurnedScaledParentWritesWorldPose) {
    GameObject* rig = Make("rig", {3.f, 4.f});
    rig->transform.localRotation = 30.f;
    rig->transform.localScale = {2.f, 0.5f, 1.f};
    GameObject* ball = Ball("ball", {1.f, 1.f}, 0.25f, rig);
    auto* rb = ball->GetComponent<RigidBody2D>();
    rb->SetAngularVelocity(90.f);
    rb->SetAngularDrag(0.f);
    const Vector2 start = ball->transform.position().xy();

    Steps(25); // 0.5 s of free fall

    Vector2 world = ball->transform.position().xy();
    EXPECT_NEAR(world.x, rb->position().x, 1e-4f);
    EXPECT_NEAR(world.y, rb->position().y, 1e-4f);
    EXPECT_NEAR(world.x, start.x, 1e-4f) << "falls straight down in the world, not along the parent's axes";
    EXPECT_NEAR(start.y - world.y, 0.5f * 9.81f * 0.25f, 0.05f);
    EXPECT_NEAR(ball->transform.rotation(), rb->rotation(), 1e-3f);
    EXPECT_NEAR(rb->rotation() - 30.f, 45.f, 0.5f);
}

// Every kind of shape takes its object's world scale: a ball dropped on it comes
// to rest on its scaled top. The parent squashes everything by (2, 0.5).
TEST_F(BodiesTest, ShapesTakeTheWorldScale) {
    struct Case {
        const char* name;
        std::function<void(GameObject*)> shape;
        float restY; // ball centre at rest, radius 0.25
        float dropFrom = 6.f;
    };
    const Case cases[] = {
        {"box",
         [](GameObject* o) {
             o->AddComponent<BoxCollider2D>()->SetSize({2.f, 1.f});
         },
         0.25f + 0.25f},
        {"turned box",
         [](GameObject* o) {
             auto* b = o->AddComponent<BoxCollider2D>();
             b->SetSize({4.f, 1.f});
             b->SetAngle(90.f);
         },
         1.f + 0.25f},
        {"circle takes the larger factor", [](GameObject* o) { o->AddComponent<CircleCollider2D>()->SetRadius(1.f); },
         2.f + 0.25f},
        {"concave polygon keeps its notch",
         [](GameObject* o) {
             o->AddComponent<PolygonCollider2D>()->SetPoints(
                 {{-2, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 1}, {-1, 1}, {-1, 2}, {-2, 2}});
         },
         0.5f + 0.25f},
        {"open edge",
         [](GameObject* o) {
             o->AddComponent<EdgeCollider2D>()->SetPoints({{-3, 1}, {3, 1}});
         },
         0.5f + 0.25f},
        {"loop holds from inside",
         [](GameObject* o) {
             o->AddComponent<EdgeCollider2D>()->SetPoints({{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, true);
         },
         -1.f + 0.25f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* parent = Make("parent", {0.f, 0.f});
        parent->transform.localScale = {2.f, 0.5f, 1.f};
        c.shape(Make("shape", {0.f, 0.f}, parent));
        GameObject* ball = Ball("ball", {0.f, c.dropFrom});
        Steps(120);
        EXPECT_NEAR(ball->transform.position().y, c.restY, 0.03f);
        Destroy(parent);
        Destroy(ball);
        Steps(1);
    }
}

TEST_F(BodiesTest, ColliderOnChildIsAShapeOfTheParentBody) {
    Block("floor", {0.f, -0.25f}, {20.f, 0.5f});
    GameObject* body = Make("body", {0.f, 3.f});
    auto* rb = body->AddComponent<RigidBody2D>();
    GameObject* arm = Make("arm", {2.f, 0.f}, body);
    auto* circle = arm->AddComponent<CircleCollider2D>();
    circle->SetRadius(0.5f);
    Record(body);
    Record(arm);

    EXPECT_EQ(circle->attachedRigidbody(), rb);
    EXPECT_EQ(physics.bodyCount(), 2u) << "the floor and the one body; no static body for the arm";
    Steps(100);

    EXPECT_NEAR(arm->transform.position().y, 0.5f, 0.02f) << "the arm rests on the floor";
    EXPECT_NEAR(arm->transform.position().x, 2.f, 1e-3f);
    EXPECT_NEAR(body->transform.position().y, 0.5f, 0.02f);
    // Contacts go to the collider's object and to the body's object.
    EXPECT_EQ(Count("arm", "CollisionEnter"), 1);
    EXPECT_EQ(Count("body", "CollisionEnter"), 1);
    EXPECT_GT(Count("body", "CollisionStay"), 10);
}

TEST_F(BodiesTest, CollidersChangeBodiesAsRigidBodiesComeAndGo) {
    // A collider alone is static and stays in the air.
    GameObject* o = Make("thing", {0.f, 5.f});
    auto* box = o->AddComponent<BoxCollider2D>();
    Steps(10);
    EXPECT_EQ(o->transform.position().y, 5.f);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);

    // Given a rigid body it falls; the static body went away.
    auto* rb = o->AddComponent<RigidBody2D>();
    EXPECT_EQ(box->attachedRigidbody(), rb);
    EXPECT_EQ(physics.bodyCount(), 1u);
    Steps(10);
    const float fallen = o->transform.position().y;
    EXPECT_LT(fallen, 4.9f);

    // Without it again the collider is static where the body left it.
    Destroy(rb);
    Steps(10);
    EXPECT_EQ(o->transform.position().y, fallen);
    EXPECT_TRUE(box->isSimulated());
    EXPECT_EQ(physics.bodyCount(), 1u);
}

TEST(PhysicsLifetime, WorldJoinsObjectsMadeBeforeItAndLeavesThemWhenItGoes) {
    HostConfig config;
    config.fixedFrameSeconds = 0.02;
    Host host(config);
    GameObject* ball = CreateGameObject("ball");
    ball->transform.localPosition = {0.f, 10.f, 0.f};
    ball->AddComponent<CircleCollider2D>();
    auto* rb = ball->AddComponent<RigidBody2D>();
    rb->SetVelocity({1.f, 0.f});
    EXPECT_FALSE(rb->isSimulated());
    {
        Physics2D physics(host);
        EXPECT_EQ(physics.bodyCount(), 1u);
        host.Run(10);
        EXPECT_LT(ball->transform.position().y, 10.f);
        EXPECT_GT(ball->transform.position().x, 0.f);
    }
    // Gone before the objects: they keep their settings and the host runs on.
    EXPECT_FALSE(rb->isSimulated());
    EXPECT_EQ(Physics2D::Current(), nullptr);
    Vector3 where = ball->transform.position();
    host.Run(5);
    EXPECT_EQ(ball->transform.position(), where);
    Destroy(ball);
    host.Run(1);
}

} // namespace
} // namespace Kestrune::Testing
