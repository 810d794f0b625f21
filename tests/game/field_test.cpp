// The field itself: no ball leaves it or comes to rest in it, and the watch that
// says so counts what it should.
#include "GameTestSupport.h"

#include "engine/core/Prefab.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/platform/Resources.h"
#include "game/FieldWatch.h"
#include "game/GameAssets.h"
#include "game/RestBreaker.h"
#include "game/TubeLee.h"

#include <array>
#include <cmath>
#include <map>
#include <sstream>

namespace Kestrune::Game::Testing {

using namespace Engine;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

} // namespace

// Short bot games over the whole gauge with the rest breaker off: every ball
// stays inside the walls, above the floors and under the dome until an exit, the
// cup or the strip below takes it, and none stands still long enough to be
// noticed, since nothing in the field holds one.
TEST_F(GameFixture, ShortGamesAcrossTheGaugeKeepEveryBallInTheFieldAndMoving) {
    // Fewer under the sanitizers, which run the same games several times slower.
    const int seeds = kSanitized ? 12 : 30;
    int games = 0, balls = 0;
    for (int g = 0; g <= 10; ++g) {
        for (int seed = 1; seed <= seeds; ++seed) {
            RunConfig rc;
            rc.headless = true;
            rc.canRender = false;
            rc.bot = true;
            rc.botGauge = static_cast<float>(g) / 10.f;
            rc.seed = static_cast<std::uint32_t>(1000 * g + seed);
            rc.frames = 60 * 40;
            runtime.reset();
            runtime = std::make_unique<GameRuntime>(rc);
            RestBreaker::disabled = true;
            const RunResult r = runtime->Run(kGameSceneIndex);
            RestBreaker::disabled = false;
            const FieldReport& f = r.field;
            ASSERT_EQ(f.escaped, 0) << "gauge " << rc.botGauge << " seed " << rc.seed;
            ASSERT_LT(f.maxStill, 3.0) << "gauge " << rc.botGauge << " seed " << rc.seed;
            ASSERT_EQ(f.timedOut, 0) << "gauge " << rc.botGauge << " seed " << rc.seed;
            ASSERT_EQ(f.restPushes, 0) << "gauge " << rc.botGauge << " seed " << rc.seed;
            ++games;
            balls = std::max(balls, f.peakBalls);
        }
    }
    EXPECT_EQ(games, 11 * seeds);
    EXPECT_GT(balls, 5) << "the games should have put balls in play";
}

// The bot, like a finger, holds the gauge at the value asked of it, small values
// under the handle's resting place included, so the balance tables mean what they say.
TEST_F(GameFixture, TheBotHoldsTheGaugeAtItsValue) {
    for (float gauge : {0.05f, 0.3f, 0.95f}) {
        RunConfig rc;
        rc.bot = true;
        rc.botGauge = gauge;
        Start(rc);
        ASSERT_TRUE(RunUntil([&] { return gm().curBall < 20; }, 600)) << gauge;
        EXPECT_NEAR(spawner().p_value, gauge, 0.005f);
    }
}

// Where a launch comes down moves steadily with the gauge: further right the
// harder, over at least four fifths of the field, and a tenth of the gauge never
// moves it by much more than a metre.
TEST_F(GameFixture, LaunchPowerMovesTheLandingPointSteadily) {
    gm().ClickToStart();
    gm().curBall = 0;
    gm().playball = 1;
    std::vector<float> xs;
    for (int g = 0; g <= 10; ++g) {
        GameObject* ball =
            Instantiate(GameAssets::Get().ball, spawner().transform().position(), 0.f, spawner().gameObject());
        auto* body = ball->GetComponent<RigidBody2D>();
        body->AddForce(Vector2{0.f, spawner().basicPower + 0.35f * static_cast<float>(g) + 0.06f},
                       ForceMode2D::Impulse);
        // Where it comes down to the top of the pins.
        xs.push_back(CrossingX(body, Field::LandingY));
        Destroy(ball);
        Frames(1);
    }
    std::ostringstream all;
    for (float x : xs) all << ' ' << x;
    SCOPED_TRACE("landing points:" + all.str());
    EXPECT_GE(xs.back() - xs.front(), 0.8f * 2.f * Field::WallInner) << "the gauge should reach most of the field";
    for (std::size_t i = 1; i < xs.size(); ++i) {
        EXPECT_GT(xs[i] - xs[i - 1], 0.1f) << "gauge " << i / 10.f;
        EXPECT_LT(xs[i] - xs[i - 1], 1.4f) << "gauge " << i / 10.f;
    }
}

// The watch itself: a ball moved along a path, one physics step per point, has
// left the field or not.
TEST_F(GameFixture, FieldWatchCountsOnlyBallsThatLeaveTheField) {
    const Field::Span& floor = Field::Floors[3];
    const float floorX = (floor.from + floor.to) * 0.5f;
    const float r = Field::BallRadius;
    const float cupX = (Field::CupFrom + Field::CupTo) * 0.5f;
    const float underRight = Field::WallInner - 0.3f;
    struct Case {
        const char* what;
        std::vector<Vector2> path;
        int escaped;
    };
    const std::vector<Case> cases = {
        {"through a floor",
         {{floorX, floor.top + 0.3f}, {floorX, floor.top - 0.1f}, {floorX, floor.bottom - r - 0.05f}},
         1},
        {"into a floor and back out",
         {{floorX, floor.top + 0.3f}, {floorX, floor.top - 0.1f}, {floorX, floor.top + r}},
         0},
        {"down the cup and on under the floor beside it",
         {{cupX, Field::FloorY + 0.3f}, {cupX, Field::FloorY - 0.5f}, {underRight, Field::FloorY - 0.5f}},
         0},
        {"into the right wall", {{Field::WallInner - 0.5f, 0.f}, {Field::WallInner + r + 0.05f, 0.f}}, 1},
        {"beside the wall below its end",
         {{Field::WallInner - 0.2f, Field::WallBottom - 0.1f}, {Field::WallInner + 0.3f, Field::WallBottom - 0.2f}},
         0},
        {"over the dome",
         {{0.f, Field::DomeCenter.y + Field::DomeRadius - 0.5f},
          {0.f, Field::DomeCenter.y + Field::DomeRadius + r + 0.05f}},
         1},
    };
    gm().ClickToStart();
    for (const Case& c : cases) {
        gm().curBall = 0; // no launches; the ball below keeps the game from ending
        gm().playball = 1;
        const int before = runtime->Result().field.escaped;
        GameObject* ball =
            Instantiate(GameAssets::Get().ball, Vector3{c.path[0].x, c.path[0].y, 0.f}, 0.f, spawner().gameObject());
        // Not solid, so that the path is the one given, and out of gravity's way.
        ball->GetComponent<CircleCollider2D>()->SetTrigger(true);
        auto* body = ball->GetComponent<RigidBody2D>();
        body->SetGravityScale(0.f);
        for (Vector2 p : c.path) {
            ball->transform.SetPosition(Vector3{p.x, p.y, 0.f});
            body->SetVelocity({});
            Frames(2); // at least one physics step
        }
        EXPECT_EQ(runtime->Result().field.escaped - before, c.escaped) << c.what;
        Destroy(ball);
        Frames(1);
    }
}

// A ball held still until the 15 s rule takes it counts once as removed by it,
// and as the longest still ball.
TEST_F(GameFixture, FieldWatchCountsTheFifteenSecondRuleAndTheLongestStill) {
    gm().ClickToStart();
    gm().curBall = 0;
    GameObject* ball = Instantiate(GameAssets::Get().ball, Vector3{0.f, 0.f, 0.f}, 0.f, spawner().gameObject());
    gm().playball = 1;
    ball->GetComponent<RigidBody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    Frames(60 * 16);
    const FieldReport& f = runtime->Result().field;
    EXPECT_EQ(f.timedOut, 1);
    EXPECT_GT(f.maxStill, 14.5);
    EXPECT_LT(f.maxStill, 15.5);
    EXPECT_EQ(f.escaped, 0);
}

namespace {

// An obstacle of the field in world units: a circle, or a bar swept along x (a
// sweeping pin: every place it passes through), with the room it takes.
struct Obstacle {
    Vector2 a, b; ///< a == b for a circle
    float radius;
    bool moves;
    std::string what;
};

float Distance(const Obstacle& o, Vector2 p) {
    const Vector2 d = o.b - o.a;
    const float len2 = d.x * d.x + d.y * d.y;
    float t = len2 > 0.f ? ((p.x - o.a.x) * d.x + (p.y - o.a.y) * d.y) / len2 : 0.f;
    t = std::clamp(t, 0.f, 1.f);
    return (o.a + d * t - p).Length();
}

float Gap(const Obstacle& o, const Obstacle& q) {
    // Obstacles here are circles or horizontal segments, so the closest pair lies at an end of one of them.
    float d = std::min({Distance(o, q.a), Distance(o, q.b), Distance(q, o.a), Distance(q, o.b)});
    return d - o.radius - q.radius;
}

std::vector<Obstacle> ObstaclesOf(const PinGroupLayout& l, Vector2 slot) {
    constexpr float px = 0.01f;
    std::vector<Obstacle> out;
    auto at = [&](float x, float y) { return Vector2{(slot.x + x) * px, (slot.y + y) * px}; };
    for (Vector2 p : l.pins) {
        const Vector2 w = at(p.x, p.y);
        // Pins that the scene leaves out beside the launch tube.
        const bool lee = p.x < -400.f && w.y > Field::TubeBottom - TubeLee::kRoom &&
                         w.y < Field::TubeTop + TubeLee::kRoom &&
                         w.x - l.pinRadius * px - Field::TubeFace < TubeLee::kRoom;
        if (!lee) out.push_back({w, w, l.pinRadius * px, false, l.name + " pin"});
    }
    for (const auto& m : l.movePins) {
        // A sweeping bar's pin moves between these local x bounds while it spins, so the bar
        // sweeps out a capsule.
        const float half = 0.5f * std::hypot(m.w, m.h) * px;
        const float shift = PinGroupLayout::kTrackShift;
        out.push_back({at(-430.f + shift, m.y), at(300.f + shift, m.y), half, true, l.name + " sweeping bar"});
    }
    for (const auto& w : l.wheels)
        out.push_back({at(w.x, w.y), at(w.x, w.y), (w.radius + 10.f) * px, true, l.name + " wheel"});
    return out;
}

} // namespace

// The shipped layouts, in every pairing of templates in neighbouring slots and
// beside the launch tube: no two still obstacles, nor one and a wall, stand
// closer than two balls side by side (one ball, or two, would wedge there and
// rest), and nothing that moves comes closer to anything than a ball is wide
// with room to spare (it would squeeze a ball and fling it).
TEST(PinGroupLayouts, ShippedLayoutsLeaveRoomForABallAroundEveryObstacle) {
    ASSERT_EQ(GameAssets::Get().pinGroups.size(), 3u);
    std::vector<PinGroupLayout> layouts;
    for (const char* name : {"group_0", "group_1", "group_2"}) {
        auto text = Resources::ReadAsset(std::string("content/pin_groups/") + name + ".json");
        ASSERT_TRUE(text) << name;
        PinGroupLayout l;
        ASSERT_TRUE(ParsePinGroupLayout(*text, l)) << name;
        layouts.push_back(l);
    }
    const auto& slots = GameAssets::Get().slots;
    const float ball = 2.f * Field::BallRadius;
    std::vector<std::string> faults;
    auto check = [&](const std::vector<Obstacle>& all) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            const Obstacle& o = all[i];
            const float wall = Field::WallInner - std::max(std::fabs(o.a.x), std::fabs(o.b.x)) - o.radius;
            // The tube and the wall are the launch channel, which one ball rises through.
            if (wall < 2.f * ball + 0.03f && o.what != "tube") faults.push_back(o.what + " against a wall");
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                const Obstacle& q = all[j];
                // Two balls side by side wedge in a still gap narrower than both.
                const float need = (o.moves || q.moves) ? ball + 0.03f : 2.f * ball + 0.03f;
                if (Gap(o, q) < need) {
                    std::ostringstream s;
                    s << o.what << " and " << q.what << ": " << Gap(o, q) << " m";
                    faults.push_back(s.str());
                }
            }
        }
    };
    for (std::size_t s = 0; s < slots.size(); ++s)
        for (const auto& upper : layouts) {
            std::vector<Obstacle> all = ObstaclesOf(upper, slots[s]);
            const float tubeX = Field::TubeFace - Field::TubeWidth * 0.5f;
            all.push_back(
                {{tubeX, Field::TubeBottom}, {tubeX, Field::TubeTop}, Field::TubeWidth * 0.5f, false, "tube"});
            if (s + 1 == slots.size()) {
                check(all);
                continue;
            }
            for (const auto& lower : layouts) {
                auto below = ObstaclesOf(lower, slots[s + 1]);
                std::vector<Obstacle> both = all;
                both.insert(both.end(), below.begin(), below.end());
                check(both);
            }
        }
    std::sort(faults.begin(), faults.end());
    faults.erase(std::unique(faults.begin(), faults.end()), faults.end());
    EXPECT_TRUE(faults.empty()) << faults.size() << " places, first: " << (faults.empty() ? "" : faults.front());
}

} // namespace Kestrune::Game::Testing

namespace Kestrune::Game::Testing {

namespace {

/// A narrow place of the field: two still pins, or a pin and a wall, closer than
/// about three balls, in a layout that puts `order[a]` in slot a.
struct NarrowPlace {
    std::array<int, 3> order;
    Vector2 a, b;     ///< the pins' centres, or the pin's and its nearest wall point
    float gap = 0.f;  ///< between their surfaces
    std::string kind; ///< what is alike from place to place: the shape of the pair
};

std::vector<PinGroupLayout> ShippedLayouts() {
    std::vector<PinGroupLayout> layouts;
    for (const char* name : {"group_0", "group_1", "group_2"}) {
        PinGroupLayout l;
        if (auto text = Resources::ReadAsset(std::string("content/pin_groups/") + name + ".json"))
            ParsePinGroupLayout(*text, l);
        layouts.push_back(l);
    }
    return layouts;
}

// Every pin-pin pair of neighbouring slots in every pairing of templates, and
// every pin with the wall beside it, closer than three ball diameters; places
// alike in shape (the same offset between the two) are kept a few times each.
std::vector<NarrowPlace> NarrowPlaces(const std::vector<PinGroupLayout>& layouts, const std::vector<Vector2>& slots) {
    constexpr float near = 6.f * Field::BallRadius;
    std::vector<NarrowPlace> all;
    std::map<std::string, int> seen;
    auto keep = [&](NarrowPlace p) {
        if (++seen[p.kind] <= 3) all.push_back(std::move(p));
    };
    const int n = static_cast<int>(layouts.size());
    for (int s = 0; s + 1 < static_cast<int>(slots.size()); ++s)
        for (int up = 0; up < n; ++up)
            for (int down = 0; down < n; ++down) {
                std::array<int, 3> order{0, 0, 0};
                order[static_cast<std::size_t>(s)] = up;
                order[static_cast<std::size_t>(s + 1)] = down;
                std::vector<Obstacle> pins = ObstaclesOf(layouts[static_cast<std::size_t>(up)], slots[s]);
                auto below = ObstaclesOf(layouts[static_cast<std::size_t>(down)], slots[s + 1]);
                pins.insert(pins.end(), below.begin(), below.end());
                std::erase_if(pins, [](const Obstacle& o) { return o.moves; });
                for (std::size_t i = 0; i < pins.size(); ++i) {
                    const Obstacle& o = pins[i];
                    const float side = o.a.x < 0.f ? -Field::WallInner : Field::WallInner;
                    const float wallGap = std::fabs(side - o.a.x) - o.radius;
                    if (wallGap < near) {
                        std::ostringstream k;
                        k << "wall " << std::lround(wallGap * 100.f);
                        keep({order, o.a, {side, o.a.y}, wallGap, k.str()});
                    }
                    for (std::size_t j = i + 1; j < pins.size(); ++j) {
                        const Obstacle& q = pins[j];
                        const float gap = Gap(o, q);
                        if (gap >= near) continue;
                        const Vector2 d = q.a - o.a;
                        std::ostringstream k;
                        k << "pins " << std::lround(std::fabs(d.x) * 100.f) << ' '
                          << std::lround(std::fabs(d.y) * 100.f);
                        keep({order, o.a, q.a, gap, k.str()});
                    }
                }
            }
    return all;
}

} // namespace

// The table of narrow places above, each in a layout that has it: one ball, and
// then two side by side, dropped into it with the rest breaker off, go on
// through (or are taken by the cup or an exit) within a few seconds.
TEST_F(GameFixture, OneOrTwoBallsDroppedIntoEveryNarrowPlaceGoThrough) {
    const auto layouts = ShippedLayouts();
    const auto places = NarrowPlaces(layouts, GameAssets::Get().slots);
    ASSERT_GT(places.size(), 5u);
    RestBreaker::disabled = true;
    BuffManager& buff = *BuffManager::instance;
    std::array<int, 3> laid{-1, -1, -1};
    std::vector<std::string> stuck;
    const float r = Field::BallRadius;
    for (const NarrowPlace& place : places) {
        if (place.order != laid) {
            // The layout as the buff manager lays one, with these templates.
            for (GameObject* group : buff.buffZones1) Destroy(group);
            buff.buffZones1.clear();
            buff.orderlist.clear();
            World::Current().BeginBuild();
            for (std::size_t a = 0; a < place.order.size(); ++a) {
                GameObject* g =
                    Instantiate(*buff.pinGroupPref[static_cast<std::size_t>(place.order[a])], buff.frontCanvas);
                g->transform.localPosition = Vector3{buff.pinGroupPos[a].x, buff.pinGroupPos[a].y, 0.f};
                buff.buffZones1.push_back(g);
                buff.orderlist.push_back(place.order[a]);
            }
            World::Current().EndBuild();
            laid = place.order;
            Frames(2);
        }
        const Vector2 mid = (place.a + place.b) * 0.5f;
        Vector2 across = place.b - place.a;
        across = across / across.Length();
        const float low = std::min(place.a.y, place.b.y);
        for (int count : {1, 2}) {
            std::vector<Ref<GameObject>> balls;
            for (int i = 0; i < count; ++i) {
                const float side = count == 1 ? 0.f : (i == 0 ? -1.f : 1.f) * (r + 0.005f);
                const Vector2 p = mid + across * side + Vector2{0.f, 2.5f * r};
                gm().playball += 1;
                balls.emplace_back(
                    Instantiate(GameAssets::Get().ball, Vector3{p.x, p.y, 0.f}, 0.f, spawner().gameObject()));
            }
            const bool through = RunUntil(
                [&] {
                    for (const auto& b : balls)
                        if (b && b->transform.position().y > low - 3.f * r) return false;
                    return true;
                },
                60 * 4);
            if (!through) {
                std::ostringstream s;
                s << count << " ball(s) at " << place.kind << " (" << mid.x << ", " << mid.y << "), gap " << place.gap;
                stuck.push_back(s.str());
            }
            for (const auto& b : balls)
                if (b) Destroy(b.get());
            gm().playball = 0;
            gm().curBall = 20;
            Frames(1);
        }
    }
    RestBreaker::disabled = false;
    EXPECT_TRUE(stuck.empty()) << stuck.size() << " of " << places.size() * 2
                               << " drops stuck, first: " << (stuck.empty() ? "" : stuck.front());
}

} // namespace Kestrune::Game::Testing
