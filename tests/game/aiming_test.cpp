// The aiming cue and the layout change, as the player sees them: the cue comes
// down where a real launch does, and only a drawn pin collides.
#include "GameTestSupport.h"

#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Slider.h"
#include "game/AimingCue.h"

#include <cmath>

namespace Kestrune::Game::Testing {

using namespace Engine;

namespace {

AimingCue* Cue() {
    for (GameObject* root : World::Current().Roots())
        if (auto* cue = root->GetComponent<AimingCue>()) return cue;
    return nullptr;
}

template <class F>
void ForEachObject(GameObject* o, F&& f) {
    f(o);
    for (GameObject* c : o->children()) ForEachObject(c, f);
}

} // namespace

// Over the gauge, the cue's marker is where a real launch at that power, among
// the real field's shapes, comes down over the pins; its path rises from the
// launcher and leaves the dome before it comes down.
TEST_F(GameFixture, TheCueComesDownWhereARealLaunchDoes) {
    AimingCue* cue = Cue();
    ASSERT_NE(cue, nullptr);
    gm().ClickToStart();
    gm().curBall = 0;
    gm().playball = 1;
    for (float g : {0.f, 0.3f, 0.6f, 1.f}) {
        const AimingCue::Path& path = cue->PathAt(g);
        ASSERT_GT(path.points.size(), 10u) << g;
        EXPECT_GT(path.leaves, 0u) << g;
        EXPECT_NEAR(path.landing.y, Field::LandingY, 0.01f) << g;
        GameObject* ball =
            Instantiate(GameAssets::Get().ball, spawner().transform().position(), 0.f, spawner().gameObject());
        auto* body = ball->GetComponent<RigidBody2D>();
        body->AddForce(Vector2{0.f, spawner().basicPower + 3.5f * g + 0.06f}, ForceMode2D::Impulse);
        const float x = CrossingX(body, Field::LandingY);
        EXPECT_NEAR(x, path.landing.x, 0.05f) << "gauge " << g;
        Destroy(ball);
        Frames(1);
    }
}

// The cue shows while the gauge is held (the bot holds it as a finger would) and
// a mark over the gauge shows the power that reaches the lit zone.
TEST_F(GameFixture, TheCueShowsWhileTheGaugeIsHeldWithAMarkForTheLitZone) {
    RunConfig rc;
    rc.bot = true;
    rc.botGauge = 0.5f;
    Start(rc);
    AimingCue* cue = Cue();
    ASSERT_NE(cue, nullptr);
    EXPECT_FALSE(cue->showing());
    ASSERT_TRUE(RunUntil([&] { return gm().curBall < 20; }, 600));
    EXPECT_TRUE(cue->showing());
    GameObject* tick = nullptr;
    ForEachObject(gm().gaugeSlider->gameObject(), [&](GameObject* o) {
        if (o->name == "ZoneTick") tick = o;
    });
    ASSERT_NE(tick, nullptr);
    EXPECT_TRUE(tick->activeSelf());
}

// Right after a layout change the new pins are clear and hold no ball; once
// drawn they are solid again. The old pins' copies collide while they show.
TEST_F(GameFixture, DuringALayoutChangeOnlyWhatIsDrawnCollides) {
    gm().ClickToStart();
    gm().PinChange();
    struct Pin {
        SpriteRenderer* sprite;
        CircleCollider2D* circle;
    };
    std::vector<Pin> pins;
    for (GameObject* group : BuffManager::instance->buffZones1)
        ForEachObject(group, [&](GameObject* o) {
            if (o->name != "Pin" || !o->activeInHierarchy()) return;
            pins.push_back({o->GetComponent<SpriteRenderer>(), o->GetComponent<CircleCollider2D>()});
        });
    ASSERT_FALSE(pins.empty());
    for (const Pin& p : pins) {
        EXPECT_EQ(p.sprite->color().a, 0.f);
        EXPECT_EQ(p.circle->maskBits(), 0) << "a pin not yet drawn collides";
    }
    int solidGhosts = 0;
    for (GameObject* root : World::Current().Roots())
        if (root->name == "LayoutGhost" && root->GetComponent<CircleCollider2D>()) ++solidGhosts;
    EXPECT_GT(solidGhosts, 0) << "the old pins' copies should stay solid while they show";
    Frames(60);
    for (const Pin& p : pins) {
        EXPECT_GT(p.sprite->color().a, 0.5f);
        EXPECT_NE(p.circle->maskBits(), 0);
    }
    for (GameObject* root : World::Current().Roots())
        EXPECT_FALSE(root->name == "LayoutGhost" && root->GetComponent<CircleCollider2D>()) << "a gone copy collides";
}

} // namespace Kestrune::Game::Testing
