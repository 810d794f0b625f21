#include "engine_physics/PhysicsFixture.h"

namespace Kestrune::Testing {
namespace {

using Strings = std::vector<std::string>;

class ContactsTest : public PhysicsTest {
protected:
    void SetUp() override { physics.SetGravity({0.f, 0.f}); }
};

// Enter on the first step, a stay in each later step, and an exit when the
// ball leaves: moved away or switched off. A destroyed ball is not named in
// any callback after its end, so the zone's record stops at the last stay.
TEST_F(ContactsTest, TriggerEntersOnceStaysEveryStepAndExitsOnce) {
    enum class Leave { Moved, Deactivated, Destroyed };
    for (Leave leave : {Leave::Moved, Leave::Deactivated, Leave::Destroyed}) {
        SCOPED_TRACE(static_cast<int>(leave));
        events.clear();
        const long long s0 = physics.stepCount();
        GameObject* zone = Block("zone", {0.f, 0.f}, {2.f, 2.f}, true);
        GameObject* ball = Ball("ball", {0.f, 0.f});
        Record(zone);
        Record(ball);

        Steps(5);
        if (leave == Leave::Moved) ball->transform.SetPosition({10.f, 0.f, 0.f});
        if (leave == Leave::Deactivated) ball->SetActive(false);
        if (leave == Leave::Destroyed) Destroy(ball);
        Steps(2);

        auto at = [s0](const char* what, int step) { return std::string(what) + "@" + std::to_string(s0 + step); };
        Strings stays;
        for (int step = 2; step <= 5; ++step) stays.push_back(at("TriggerStay:ball", step));
        Strings zoneSees = {at("TriggerEnter:ball", 1)};
        zoneSees.insert(zoneSees.end(), stays.begin(), stays.end());
        if (leave != Leave::Destroyed) zoneSees.push_back(at("TriggerExit:ball", 6));
        EXPECT_EQ(Seen("zone"), zoneSees);
        if (leave == Leave::Moved) {
            EXPECT_EQ(Seen("ball"),
                      (Strings{at("TriggerEnter:zone", 1), at("TriggerStay:zone", 2), at("TriggerStay:zone", 3),
                               at("TriggerStay:zone", 4), at("TriggerStay:zone", 5), at("TriggerExit:zone", 6)}));
        } else {
            EXPECT_EQ(Seen("ball").size(), 5u) << "an inactive or destroyed ball hears no exit";
        }
        Destroy(zone);
        if (leave != Leave::Destroyed) Destroy(ball);
        Steps(1);
    }
}

// A solid floor stops the ball and reports collisions; the same floor as a
// trigger lets it through and reports only trigger contacts.
TEST_F(ContactsTest, SolidCollidesWhereSensorLetsThrough) {
    for (bool trigger : {false, true}) {
        SCOPED_TRACE(trigger ? "trigger floor" : "solid floor");
        events.clear();
        physics.SetGravity({0.f, -9.81f});
        GameObject* floor = Block(trigger ? "sensor" : "solid", {0.f, 0.f}, {10.f, 0.5f}, trigger);
        GameObject* ball = Ball("ball", {0.f, 1.f});
        Record(ball);
        const long long start = physics.stepCount();

        Steps(60);

        if (!trigger) {
            ASSERT_EQ(Count("ball", "CollisionEnter"), 1);
            long long entered = events.front().step;
            EXPECT_EQ(Count("ball", "CollisionStay"), start + 60 - entered) << "one stay per later step";
            EXPECT_EQ(Count("ball", "CollisionExit"), 0);
            EXPECT_EQ(Count("ball", "TriggerEnter") + Count("ball", "TriggerStay"), 0);
            EXPECT_NEAR(ball->transform.position().y, 0.5f, 0.02f) << "resting on the floor";
        } else {
            EXPECT_EQ(Count("ball", "TriggerEnter"), 1);
            EXPECT_EQ(Count("ball", "TriggerExit"), 1);
            EXPECT_EQ(Count("ball", "CollisionEnter") + Count("ball", "CollisionStay"), 0);
            EXPECT_LT(ball->transform.position().y, -0.5f) << "fell through";
        }
        Destroy(floor);
        Destroy(ball);
        Steps(1);
    }
}

// Within one step every trigger enter comes before every trigger stay, then
// collision enters, collision stays, and the exits last.
TEST_F(ContactsTest, OneStepReportsInTheFixedOrder) {
    Block("floor", {0.f, 0.f}, {20.f, 1.f});
    Block("t1", {-20.f, 10.f}, {2.f, 2.f}, true);
    Block("t2", {0.f, 10.f}, {2.f, 2.f}, true);
    Block("t3", {20.f, 10.f}, {2.f, 2.f}, true);
    // Slightly sunk into the floor: touching without gravity.
    GameObject* stays = Ball("stays", {-5.f, 0.74f});
    GameObject* inside = Ball("inside", {-20.f, 10.f});
    GameObject* leaving = Ball("leaving", {20.f, 10.f});
    GameObject* entering = Ball("entering", {0.f, 30.f});
    GameObject* landing = Ball("landing", {5.f, 30.f});
    for (GameObject* o : {stays, inside, leaving, entering, landing}) Record(o);

    Steps(2);
    entering->transform.SetPosition({0.f, 10.f, 0.f});
    landing->transform.SetPosition({5.f, 0.74f, 0.f});
    leaving->transform.SetPosition({40.f, 10.f, 0.f});
    Steps(1);

    Strings third;
    for (const auto& e : events)
        if (e.step == 3) third.push_back(e.receiver + " " + e.kind + " " + e.other);
    EXPECT_EQ(third, (Strings{"entering TriggerEnter t2", "inside TriggerStay t1", "landing CollisionEnter floor",
                              "stays CollisionStay floor", "leaving TriggerExit t3"}));
}

/// Destroys its own object at its first trigger contact; counts into the test,
/// since the behaviour itself is freed at the end of the frame.
class SelfDestroyer : public Behaviour {
public:
    int* enters = nullptr;
    int* stays = nullptr;
    int* exits = nullptr;
    void OnTriggerEnter2D(Collider2D*) override {
        ++*enters;
        Destroy(gameObject());
    }
    void OnTriggerStay2D(Collider2D*) override { ++*stays; }
    void OnTriggerExit2D(Collider2D*) override { ++*exits; }
};

TEST_F(ContactsTest, BodyDestroyedInItsEnterGetsNothingMore) {
    // The ball starts inside two zones: both pairs begin in the same step.
    GameObject* a = Block("a", {0.f, 0.f}, {2.f, 2.f}, true);
    GameObject* b = Block("b", {0.5f, 0.f}, {2.f, 2.f}, true);
    Record(a);
    Record(b);
    GameObject* ball = Ball("ball", {0.2f, 0.f});
    int enters = 0, stays = 0, exits = 0;
    auto* self = ball->AddComponent<SelfDestroyer>();
    self->enters = &enters;
    self->stays = &stays;
    self->exits = &exits;
    Record(ball); // after the destroyer: must hear nothing once its object is gone
    Ref<GameObject> ref(ball);

    Steps(4);

    EXPECT_FALSE(ref) << "the ball destroyed itself";
    EXPECT_EQ(enters, 1) << "no second enter from the other zone";
    EXPECT_EQ(stays, 0);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(Seen("ball"), Strings{}) << "the ball's other behaviour is not called after the destroy";
    EXPECT_LE(Count("a", "TriggerEnter") + Count("b", "TriggerEnter"), 1) << "only a zone served before the ball died";
    EXPECT_EQ(Count("a", "TriggerStay") + Count("b", "TriggerStay"), 0);
    EXPECT_EQ(Count("a", "TriggerExit") + Count("b", "TriggerExit"), 0) << "no callback names a destroyed collider";
    EXPECT_EQ(physics.bodyCount(), 2u);
}

/// Destroys every ball that lands and drops a new one from the top: bodies are
/// made and removed from inside contact callbacks, step after step.
class Recycler : public Behaviour {
public:
    int recycled = 0;
    void OnCollisionEnter2D(Collider2D* other) override {
        Destroy(other->gameObject());
        GameObject* ball = CreateGameObject("ball");
        ball->transform.localPosition = {static_cast<float>(recycled % 3) - 1.f, 3.f, 0.f};
        ball->AddComponent<CircleCollider2D>()->SetRadius(0.25f);
        ball->AddComponent<RigidBody2D>();
        ++recycled;
    }
};

/// Switches its own object off when it touches anything solid.
class SwitchOff : public Behaviour {
public:
    void OnCollisionEnter2D(Collider2D*) override { gameObject()->SetActive(false); }
};

TEST_F(ContactsTest, BodiesMadeAndRemovedInCallbacks) {
    physics.SetGravity({0.f, -9.81f});
    GameObject* floor = Block("floor", {0.f, 0.f}, {10.f, 0.5f});
    auto* recycler = floor->AddComponent<Recycler>();
    Ball("ball", {0.f, 3.f});

    Steps(200);

    EXPECT_GE(recycler->recycled, 4);
    EXPECT_EQ(host.world().LiveObjectCount(), 2u) << "the floor and one ball";
    EXPECT_EQ(physics.bodyCount(), 2u);

    // A ball that switches itself off leaves the world and comes back where it was.
    Destroy(floor);
    Block("ground", {0.f, -5.f}, {10.f, 0.5f});
    GameObject* ball = Ball("switch", {3.f, -4.f});
    ball->AddComponent<SwitchOff>();
    Record(ball); // after SwitchOff: an inactive object hears nothing more
    for (GameObject* r : host.world().Roots())
        if (r->name == "ball") Destroy(r);
    Steps(50);
    ASSERT_FALSE(ball->activeSelf());
    EXPECT_EQ(physics.bodyCount(), 1u) << "only the ground";
    Vector3 where = ball->transform.position();
    Steps(5);
    EXPECT_EQ(ball->transform.position(), where) << "an inactive body does not move";
    ball->transform.SetPosition({3.f, 0.f, 0.f});
    ball->SetActive(true);
    EXPECT_EQ(physics.bodyCount(), 2u);
    EXPECT_EQ(ball->GetComponent<RigidBody2D>()->velocity(), (Vector2{0.f, 0.f})) << "made again at rest";
    Steps(10);
    EXPECT_LT(ball->transform.position().y, -0.1f) << "falls again from where it was put";
    Steps(40);
    EXPECT_FALSE(ball->activeSelf()) << "landed and switched off again";
    EXPECT_EQ(Seen("switch"), Strings{});
}

// Layers: two balls on a collision course meet only when each one's mask takes
// the other's category.
TEST_F(ContactsTest, CollisionLayersDecideWhoMeets) {
    struct Case {
        const char* name;
        std::uint16_t categoryA, maskA, categoryB, maskB;
        bool meet;
    };
    const Case cases[] = {
        {"defaults", 0x1, 0xFFFF, 0x1, 0xFFFF, true},
        {"balls ignore balls", 0x2, 0xFFFF & ~0x2, 0x2, 0xFFFF & ~0x2, false},
        {"only one side refuses", 0x2, 0xFFFF & ~0x4, 0x4, 0xFFFF, false},
    };
    float y = 0.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        GameObject* a = Ball("a", {-1.f, y});
        GameObject* b = Ball("b", {1.f, y});
        a->GetComponent<Collider2D>()->SetCollisionLayers(c.categoryA, c.maskA);
        b->GetComponent<Collider2D>()->SetCollisionLayers(c.categoryB, c.maskB);
        a->GetComponent<RigidBody2D>()->SetVelocity({2.f, 0.f});
        b->GetComponent<RigidBody2D>()->SetVelocity({-2.f, 0.f});
        Record(a);

        Steps(60);

        if (c.meet) {
            EXPECT_EQ(Count("a", "CollisionEnter"), 1);
            EXPECT_LT(a->transform.position().x, 0.f) << "stopped by the other ball";
        } else {
            EXPECT_TRUE(events.empty());
            EXPECT_GT(a->transform.position().x, 1.f) << "passed through";
        }
        Destroy(a);
        Destroy(b);
        y += 10.f;
    }
}

} // namespace
} // namespace Kestrune::Testing
