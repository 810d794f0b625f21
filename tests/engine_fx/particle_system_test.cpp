/*
 * Checks particle bursts from emission to drawing. Each test configures a burst through MakeBurst,
 * calls Play, which emits the particles at once, and then reads them directly or after running
 * frames. Frames last a sixtieth of a second, so ages and velocities can be worked out by hand.
 * The last test renders through a camera into a texture and reads the pixels back.
 */
#include "engine/fx/ParticleSystem.h"

#include "FxTestSupport.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Kestrune::Engine {
namespace {

using Tests::FxHost;

// Leaves spreadAngle at its default, so tests that depend on exact directions set it themselves.
// Changes made to the returned system before Play apply to the burst.
ParticleSystem* MakeBurst(Vector3 at = {}) {
    GameObject* o = CreateGameObject("Burst");
    o->transform.localPosition = at;
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->burstCount = 8;
    ps->lifetime = 0.5f;
    ps->startSpeed = 2.f;
    ps->gravity = Vector2(0.f, -4.f);
    ps->startColor = Color(1.f, 0.f, 0.f, 1.f);
    ps->endColor = Color(0.f, 0.f, 1.f, 0.f);
    ps->startSize = 0.4f;
    ps->endSize = 0.f;
    return ps;
}

// Copies the positions out, so that the result can outlive the host and the particle system it
// came from.
std::vector<Vector2> Positions(const ParticleSystem& ps) {
    std::vector<Vector2> out;
    for (auto& p : ps.particles()) out.push_back(p.position);
    return out;
}

TEST(ParticleSystem, ABurstFliesFallsFadesAndEndsAfterItsLifetime) {
    FxHost test;
    ParticleSystem* ps = MakeBurst({1.f, 2.f, 0.f});
    ps->spreadAngle = 0.f; // straight up the object's up axis
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    ASSERT_TRUE(ps->isPlaying());
    ASSERT_EQ(ps->particles().size(), 8u);
    for (auto& p : ps->particles()) {
        EXPECT_EQ(p.position, Vector2(1.f, 2.f));
        EXPECT_NEAR(p.velocity.x, 0.f, 1e-6f);
        EXPECT_NEAR(p.velocity.y, 2.f, 1e-6f);
    }

    test.Frames(15); // a quarter of a second in the late phase of each frame
    const auto& p = ps->particles().front();
    EXPECT_NEAR(p.age, 0.25f, 1e-5f);
    // Gravity of -4 for 0.25 s slows the upward speed from 2 to 1. The position is only bounded,
    // between the start height of 2 and the 2.5 reached without gravity, so the check does not
    // depend on the exact integration step.
    EXPECT_NEAR(p.velocity.y, 2.f - 4.f * 0.25f, 1e-4f);
    EXPECT_GT(p.position.y, 2.f);
    EXPECT_LT(p.position.y, 2.f + 2.f * 0.25f);
    // Half-way through its life: half-way between the start and end colours and sizes.
    EXPECT_NEAR(p.color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.b, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(p.size, 0.2f, 1e-4f);

    // 29 frames are about 0.483 s and 31 about 0.517 s. The checks stay on either side of the 0.5
    // s lifetime, since at exactly 30 frames rounding would decide.
    test.Frames(14);
    EXPECT_TRUE(ps->isPlaying());
    test.Frames(2);
    EXPECT_TRUE(ps->isDone());
    EXPECT_TRUE(ps->particles().empty());
}

TEST(ParticleSystem, DirectionsFollowTheObjectsUpAxisAndTheSpread) {
    FxHost test;
    ParticleSystem* ps = MakeBurst();
    ps->burstCount = 200;
    ps->spreadAngle = 90.f;
    ps->gameObject()->transform.localRotation = 90.f; // up is now -x
    ps->Play();
    // No frame has run, so gravity has not yet bent the velocities. Taking the absolute angle
    // handles the wrap at 180 degrees: 170 and -170 both lie 10 degrees from the axis.
    for (auto& p : ps->particles()) {
        const float degrees = std::atan2(p.velocity.y, p.velocity.x) * Mathf::Rad2Deg;
        EXPECT_NEAR(std::hypot(p.velocity.x, p.velocity.y), 2.f, 1e-4f);
        EXPECT_GE(std::abs(degrees), 135.f - 1e-3f) << degrees; // within 45 degrees of 180
    }
}

TEST(ParticleSystem, TheSameSeedGivesTheSameBurst) {
    auto run = [](std::uint32_t seed) {
        // The host lives inside the lambda, so each run starts with a fresh one seeded as given.
        FxHost test(false, seed);
        ParticleSystem* ps = MakeBurst();
        ps->Play();
        test.Frames(10);
        return Positions(*ps);
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

TEST(ParticleSystem, OnlyActiveSystemsPlayAndAdvance) {
    FxHost test;
    ParticleSystem* ps = MakeBurst();
    ps->Play();
    test.Frames(3);
    ps->gameObject()->SetActive(false);
    EXPECT_TRUE(ps->particles().empty()); // a hidden burst does not come back half-spent
    // Play on an inactive object has no effect; the object must be active first and Play called
    // again.
    ps->Play();
    EXPECT_FALSE(ps->isPlaying());
    ps->gameObject()->SetActive(true);
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(FxSystem::TrackedCount(), 1u);
    Destroy(ps->gameObject());
    // The count drops as soon as Destroy is called, before another frame runs.
    EXPECT_EQ(FxSystem::TrackedCount(), 0u);
    test.Frames(2); // the destroyed system is neither advanced nor drawn
}

TEST(ParticleSystem, ParticlesAreDrawnInTheWorldCamera) {
    FxHost test(true);
    auto* camera = CreateGameObject("Camera")->AddComponent<Camera>();
    camera->SetOrthographicSize(5.f);
    camera->SetBackgroundColor(Color(0.f, 0.f, 0.f, 1.f));
    auto target = std::make_shared<RenderTexture>(100, 100);
    camera->SetTargetTexture(target);

    ParticleSystem* ps = MakeBurst({-2.5f, 2.5f, 0.f}); // centre of the top-left quarter
    // With no speed or gravity and equal start and end values, the particles look the same at any
    // age, so the frame run before rendering cannot affect the pixels.
    ps->startSpeed = 0.f;
    ps->gravity = Vector2(0.f, 0.f);
    ps->startSize = ps->endSize = 2.f;
    ps->endColor = ps->startColor;
    ps->sprite = GeneratedSprites::Get(GeneratedSprites::Square);
    ps->Play();
    test.Frames(1);
    camera->Render();

    std::vector<Color> pixels;
    Renderer::Current()->ReadPixels(target.get(), RectInt{0, 0, 100, 100}, pixels);
    ASSERT_EQ(pixels.size(), 10000u);
    // Rows are read as running from the bottom up, 100 pixels each. The view is 10 units high, so
    // one unit is 10 pixels, and (-2.5, 2.5) lands on pixel (25, 75). The particle covers rows 65
    // to 85, which leaves row 90 outside.
    auto at = [&](int x, int yFromBottom) { return pixels[static_cast<std::size_t>(yFromBottom) * 100 + x]; };
    EXPECT_GT(at(25, 75).r, 0.9f); // the particle: 2 units = 20 pixels around (25, 75)
    EXPECT_LT(at(25, 75).b, 0.1f);
    EXPECT_LT(at(75, 25).r, 0.1f); // elsewhere: the background
    EXPECT_LT(at(25, 90).r, 0.1f); // just outside the particle
}

} // namespace
} // namespace Kestrune::Engine
