// Point, overlap and ray queries: exact shapes, layers, triggers, and each
// collider once even where Box2D holds it several times.
#include "engine_physics/PhysicsFixture.h"

#include <gmock/gmock.h>

#include <cmath>

namespace Kestrune::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Both values are single bits, so each works as a collider's category, as a query's mask, or
// complemented to leave that layer out.
constexpr std::uint16_t kTarget = 0x2;
constexpr std::uint16_t kCrowd = 0x4;

// Keeps the order and any repeats, so a collider returned twice, or both of the wall's colliders,
// would show as a doubled name.
std::vector<std::string> Names(const std::vector<Collider2D*>& list) {
    std::vector<std::string> out;
    for (Collider2D* c : list) out.push_back(c->gameObject()->name);
    return out;
}

/// A static wall of two stacked boxes (one object, two colliders), a target on its
/// own layer, a trigger zone, and a crowd layer split over several Box2D worlds, so
/// that the wall has copies there.
class QueryTest : public PhysicsTest {
protected:
    void SetUp() override {
        physics.SetSplitLayer(kCrowd, 2);
        wall = Block("wall", {0.f, 0.f}, {1.f, 2.f});
        auto* top = wall->AddComponent<BoxCollider2D>();
        top->SetSize({1.f, 1.f});
        // The first box spans y from -1 to 1, and this one from 1 to 2, so a point at y 1.8 can
        // only be in the second collider.
        top->SetOffset({0.f, 1.5f});
        target = Ball("target", {3.f, 0.f}, 0.5f);
        // Without gravity the target stays at (3, 0) through the steps; the distances expected in
        // the tests count on that.
        target->GetComponent<RigidBody2D>()->SetGravityScale(0.f);
        target->GetComponent<Collider2D>()->SetCollisionLayers(kTarget, 0xFFFF);
        zone = Block("zone", {-3.f, 0.f}, {2.f, 2.f}, true);
        for (int i = 0; i < 5; ++i) {
            GameObject* b = Ball("crowd" + std::to_string(i), {6.f + static_cast<float>(i), 5.f}, 0.2f);
            b->GetComponent<RigidBody2D>()->SetGravityScale(0.f);
            // The mask is 0xFFFB: crowd balls never collide with each other, so putting them in
            // separate worlds loses no contact.
            b->GetComponent<Collider2D>()->SetCollisionLayers(kCrowd, 0xFFFF & ~kCrowd);
        }
        Steps(1);
        // A fatal failure here keeps the test body from running; with fewer worlds the "once over
        // every world" checks would prove little.
        ASSERT_GT(physics.worldCount(), 2u);
    }
    GameObject *wall = nullptr, *target = nullptr, *zone = nullptr;
};

TEST_F(QueryTest, PointsAndAreasFindTheShapesThatCoverThem) {
    struct Case {
        const char* what;
        std::vector<Collider2D*> found;
        std::vector<std::string> expected;
    };
    // The queries run while this array is filled, all against the same state. The corner point is
    // about 0.64 from the target's centre, outside its radius of 0.5. The circle spans x from 0.4
    // to 2.6, which passes the wall's face at 0.5 and the target's edge at 2.5 by 0.1 each.
    const Case cases[] = {
        {"inside the wall's upper box: the collider, once over every world",
         physics.OverlapPointAll({0.f, 1.8f}),
         {"wall"}},
        {"inside the target's box but outside its circle", physics.OverlapPointAll({3.45f, 0.45f}), {}},
        {"inside a trigger", physics.OverlapPointAll({-3.f, 0.f}), {"zone"}},
        {"a circle reaching the wall and the target", physics.OverlapCircleAll({1.5f, 0.f}, 1.1f), {"wall", "target"}},
        {"the same circle, target layer only", physics.OverlapCircleAll({1.5f, 0.f}, 1.1f, kTarget), {"target"}},
        // Its bounding box overlaps the target's; its shape keeps 0.06 m away.
        {"a box turned 45 degrees, beside the target", physics.OverlapBoxAll({3.9f, 0.6f}, {1.f, 1.f}, 45.f), {}},
        {"an unturned box reaching into the target", physics.OverlapBoxAll({3.9f, 0.f}, {1.f, 1.f}), {"target"}},
        {"a split body", physics.OverlapPointAll({8.f, 5.f}), {"crowd2"}},
        {"a radius of zero", physics.OverlapCircleAll({0.f, 0.f}, 0.f), {}},
        {"a point that is not a number", physics.OverlapPointAll({NAN, 0.f}), {}},
    };
    // Comparing vectors also checks order, so the wall must be listed before the target.
    for (const Case& c : cases) EXPECT_EQ(Names(c.found), c.expected) << c.what;

    physics.queriesHitTriggers = false;
    EXPECT_EQ(physics.OverlapPoint({-3.f, 0.f}), nullptr);
    physics.queriesHitTriggers = true;
    EXPECT_EQ(physics.OverlapPoint({-3.f, 0.f}), zone->GetComponent<Collider2D>());
}

TEST_F(QueryTest, RaysFindTheNearestShapeAndEveryShapeInOrder) {
    // From the left through the zone, the wall and the target.
    const std::vector<RaycastHit2D> all = physics.RaycastAll({-10.f, 0.f}, {2.f, 0.f});
    // Fatal, because the lines below index the list. At y 0 the ray crosses only the wall's lower
    // box, so the wall counts once.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->gameObject(), zone);
    EXPECT_EQ(all[1].collider->gameObject(), wall);
    EXPECT_EQ(all[2].collider->gameObject(), target);
    // The direction passed in has length 2, yet the distance is in world units: from x -10 to the
    // wall's face at -0.5 is 9.5.
    EXPECT_NEAR(all[1].distance, 9.5f, 1e-4f);
    EXPECT_NEAR(all[1].point.x, -0.5f, 1e-4f);
    EXPECT_NEAR(all[1].normal.x, -1.f, 1e-4f);
    EXPECT_NEAR(all[2].distance, 12.5f, 1e-4f);

    // Leaving out the target's layer changes nothing here, since the zone is nearer and triggers
    // still count.
    RaycastHit2D nearest = physics.Raycast({-10.f, 0.f}, {1.f, 0.f}, 100.f, 0xFFFF & ~kTarget);
    EXPECT_EQ(nearest.collider->gameObject(), zone);
    physics.queriesHitTriggers = false;
    nearest = physics.Raycast({-10.f, 0.f}, {1.f, 0.f});
    EXPECT_EQ(nearest.collider->gameObject(), wall);
    physics.queriesHitTriggers = true;

    EXPECT_FALSE(physics.Raycast({-10.f, 0.f}, {1.f, 0.f}, 5.f)) << "too short to reach the zone (edge at -4)";
    EXPECT_FALSE(physics.Raycast({-10.f, 0.f}, {0.f, 0.f})) << "no direction";
    EXPECT_FALSE(physics.Raycast({-10.f, 0.f}, {1.f, 0.f}, -1.f));
    EXPECT_EQ(physics.Raycast({0.f, 0.f}, {1.f, 0.f}).collider->gameObject(), target)
        << "a ray from inside the wall leaves it";
    // Along a row of bodies spread over the split worlds: each one once.
    EXPECT_EQ(physics.RaycastAll({5.f, 5.f}, {1.f, 0.f}).size(), 5u);
}

TEST_F(QueryTest, QueriesSeeWhereTheLastStepLeftTheBodiesAndNothingDestroyed) {
    // Ten steps of 0.02 s at 10 m/s lift the centre to y 2, and the circle's lowest point to 1.5,
    // clear of the old place.
    target->GetComponent<RigidBody2D>()->SetVelocity({0.f, 10.f});
    Steps(10); // 2 m up
    EXPECT_EQ(physics.OverlapPoint({3.f, 0.f}), nullptr);
    EXPECT_EQ(physics.OverlapPoint({3.f, 2.f}), target->GetComponent<Collider2D>());
    // No step runs from here to the end, so neither the new body's appearance nor its removal may
    // wait for one.
    GameObject* late = Block("late", {20.f, 0.f}, {1.f, 1.f});
    EXPECT_THAT(Names(physics.OverlapPointAll({20.f, 0.f})), ElementsAre("late"))
        << "a body made this frame is there at once";
    Destroy(late);
    EXPECT_THAT(physics.OverlapPointAll({20.f, 0.f}), IsEmpty()) << "a destroyed one is gone at once";
}

} // namespace
} // namespace Kestrune::Testing
