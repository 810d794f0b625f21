#pragma once
#include "engine/core/Prefab.h"
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/platform/Input.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "game/BallBasic.h"
#include "game/BallSpawner.h"
#include "game/BuffManager.h"
#include "game/GameAssets.h"
#include "game/GameManager.h"
#include "game/GameRuntime.h"
#include "game/GameScene.h"
#include "sdk/Services.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace Kestrune::Game::Testing {

using Kestrune::Testing::TempDataDir;

/// The game scene in a headless host, stepped by hand.
struct GameFixture : ::testing::Test {
    TempDataDir data;
    std::unique_ptr<GameRuntime> runtime;
    void SetUp() override { Start(RunConfig{}); }
    /// The services go before the data folder does: their last flush would make it again.
    void TearDown() override {
        runtime.reset();
        Sdk::Services::Reset();
    }
    void Start(RunConfig rc) {
        rc.headless = true;
        rc.canRender = false;
        // The old host goes first: a host is the current one from its making until
        // it goes, and one that goes after the next was made would take that with it.
        runtime.reset();
        runtime = std::make_unique<GameRuntime>(rc);
        runtime->Start(kGameSceneIndex);
        runtime->host().RunFrame(); // Start() of the scene's behaviours
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime->host().RunFrame();
    }
    /// A press and release on the centre of a control, as a finger would.
    void Tap(Engine::GameObject* control) {
        auto centre = Engine::RectTransform::Of(control)->ScreenCenter();
        ASSERT_TRUE(centre.has_value());
        Engine::Input::FeedDown(*centre);
        Frames(1);
        Engine::Input::FeedUp(*centre);
        Frames(1);
    }
    GameManager& gm() { return *GameManager::instance; }
    BallSpawner& spawner() { return *BallSpawner::instance; }
    /// A ball let go at rest at `at`, as the launcher makes them.
    Engine::GameObject* Drop(Engine::Vector2 at) {
        return Engine::Instantiate(GameAssets::Get().ball, Engine::Vector3{at.x, at.y, 0.f}, 0.f, nullptr);
    }
    /// Runs frames until `done` holds, at most `limit` of them; whether it came to hold.
    template <class Pred>
    bool RunUntil(Pred done, int limit = 180) {
        for (int i = 0; i < limit && !done(); ++i) Frames(1);
        return done();
    }
    /// Where the scene's object of that name stands, in world units.
    static Engine::Vector2 PlaceOf(const std::string& name) {
        Engine::GameObject* o = Engine::World::Current().FindByName(name);
        EXPECT_NE(o, nullptr) << name;
        const Engine::Vector3 p = o ? o->transform.position() : Engine::Vector3{};
        return {p.x, p.y};
    }
    /// Where the body's centre first goes down past `y`, between the frames before
    /// and after (a ball may bounce off a pin within the frame it passes the
    /// line in); 99 when it does not within five seconds.
    float CrossingX(Engine::RigidBody2D* body, float y) {
        Engine::Vector2 was = body->position();
        for (int frame = 0; frame < 60 * 5; ++frame) {
            Frames(1);
            const Engine::Vector2 p = body->position();
            if (was.y >= y && p.y < y) return was.x + (p.x - was.x) * (was.y - y) / (was.y - p.y);
            was = p;
        }
        return 99.f;
    }
    /// Just above the top of a bottom-row sensor of the scene, over its middle.
    static Engine::Vector2 Over(const std::string& name) {
        const Engine::Vector2 p = PlaceOf(name);
        return {p.x, Field::FloorY + 0.3f};
    }
};

} // namespace Kestrune::Game::Testing
