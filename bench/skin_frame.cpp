// Frame cost of the game scene with its balls wearing a skin: every behaviour,
// physics and contacts and the headless drawing at 1080 x 1920, with 168 balls in
// play (four times the most seen in the balance runs). Skin 0 is the plain ball;
// NOVA has all there is: a pattern, the trail of fast balls and a sparkle.
#include "engine/core/Prefab.h"
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Random.h"
#include "engine/render/RenderSystem.h"
#include "framework/core/User.h"
#include "game/BallBasic.h"
#include "game/BallSpawner.h"
#include "game/GameAssets.h"
#include "game/GameManager.h"
#include "game/GameRuntime.h"
#include "game/GameScene.h"

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace Kestrune;
using namespace Kestrune::Engine;

namespace {

constexpr int kNova = 14;

void BM_SkinnedFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int skin = static_cast<int>(state.range(1));
    auto dir = std::filesystem::temp_directory_path() / "kestrune-bench-skins";
    std::filesystem::create_directories(dir);
    Paths::SetPersistentDataPath(dir.string());
    Log::SetMuted(true);
    Game::RunConfig rc;
    rc.canRender = true;
    Game::GameRuntime runtime(rc);
    runtime.Start(Game::kGameSceneIndex);
    runtime.host().RunFrame();
    Core::User::SetSkinUnlocked(kNova);
    Core::User::SetSkin(skin);
    Game::GameManager* gm = Game::GameManager::instance;
    gm->ClickToStart();
    auto refill = [&] {
        for (int i = Game::BallBasic::CountLive(); i < count; ++i) {
            Vector3 p{Random::Range(-5.f, 5.f), Random::Range(-6.f, 7.f), 0.f};
            Instantiate(Game::GameAssets::Get().ball, p, 0.f, Game::BallSpawner::instance->gameObject());
        }
        gm->playball = count;
        gm->curBall = 1; // never game over
    };
    for (int i = 0; i < 600; ++i) { // spread over the field as in a game
        refill();
        runtime.host().RunFrame();
    }
    for (auto _ : state) {
        state.PauseTiming();
        refill();
        state.ResumeTiming();
        runtime.host().RunFrame();
        runtime.render()->DrawFrame();
    }
    state.counters["balls"] = count;
    state.counters["skin"] = skin;
    Log::SetMuted(false);
}
BENCHMARK(BM_SkinnedFrame)
    ->ArgNames({"balls", "skin"})
    ->Args({168, 0})
    ->Args({168, kNova})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
