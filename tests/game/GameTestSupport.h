#pragma once
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "game/BallBasic.h"
#include "game/BallSpawner.h"
#include "game/BuffManager.h"
#include "game/GameManager.h"
#include "game/GameRuntime.h"
#include "game/GameScene.h"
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
    void Start(RunConfig rc) {
        rc.headless = true;
        rc.canRender = false;
        runtime = std::make_unique<GameRuntime>(rc);
        runtime->Start(kGameSceneIndex);
        runtime->host().RunFrame(); // Start() of the scene's behaviours
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime->host().RunFrame();
    }
    GameManager& gm() { return *GameManager::instance; }
    BallSpawner& spawner() { return *BallSpawner::instance; }
    /// An object with a trigger collider carrying `tag`, as the field has them.
    Engine::Collider2D* Tagged(const std::string& tag) {
        Engine::GameObject* o = Engine::CreateGameObject("Probe-" + tag);
        o->tag = tag;
        o->transform.localPosition = Engine::Vector3{100.f, 100.f, 0.f}; // away from the field
        auto* box = o->AddComponent<Engine::BoxCollider2D>();
        box->SetTrigger(true);
        return box;
    }
};

} // namespace Kestrune::Game::Testing
