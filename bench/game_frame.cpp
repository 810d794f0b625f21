// links: kestrune_game
// Frame cost of the game scene (every behaviour, physics and contacts, no
// rendering) with N balls in play, and the speed of a whole bot game headless.
#include "engine/core/Prefab.h"
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/loop/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Random.h"
#include "game/AimingCue.h"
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

void UseTempData() {
    static bool done = false;
    if (done) return;
    done = true;
    auto dir = std::filesystem::temp_directory_path() / "kestrune-bench";
    std::filesystem::create_directories(dir);
    Paths::SetPersistentDataPath(dir.string());
    Log::SetMuted(true);
}

// Keeps `count` balls in play: balls that leave are replaced at random points
// over the field, so the frame always carries the same load. The second argument
// 0 makes the balls pass through each other (and spreads them over several
// Box2D worlds, which then never meet): the stress case of thousands of balls.
// The third, 1, keeps the aiming cue's simulation running in every frame: its
// paths are forgotten before each, so it is always making one (in the game it
// stops once every gauge step has its path).
void BM_GameFrame(benchmark::State& state) {
    UseTempData();
    const int count = static_cast<int>(state.range(0));
    const bool contacts = state.range(1) != 0;
    const bool cue = state.range(2) != 0;
    Game::RunConfig rc;
    rc.canRender = false;
    Game::GameRuntime runtime(rc);
    runtime.Start(Game::kGameSceneIndex);
    runtime.host().RunFrame();
    if (!contacts) Physics2D::Current()->SetSplitLayer(Game::Layers::Ball, 256);
    Game::GameManager* gm = Game::GameManager::instance;
    gm->ClickToStart();
    gm->curBall = 0; // no launches: the bench places the balls itself
    auto refill = [&] {
        int live = Game::BallBasic::CountLive();
        for (int i = live; i < count; ++i) {
            Vector3 p{Random::Range(-5.f, 5.f), Random::Range(-6.f, 7.f), 0.f};
            GameObject* ball =
                Instantiate(Game::GameAssets::Get().ball, p, 0.f, Game::BallSpawner::instance->gameObject());
            if (!contacts)
                ball->GetComponent<Collider2D>()->SetCollisionLayers(Game::Layers::Ball,
                                                                     Game::Layers::BallMaskWithoutBalls);
        }
        gm->playball = count;
        gm->curBall = 1; // never game over
    };
    // Ten seconds of play first: balls dropped at rest all fall together at the
    // start, and only after that do they spread over the field as in a game
    // (some riding the floor, some resting on pins, others falling).
    for (int i = 0; i < 600; ++i) {
        refill();
        runtime.host().RunFrame();
    }
    Game::AimingCue* aiming = nullptr;
    for (GameObject* root : World::Current().Roots())
        if (auto* c = root->GetComponent<Game::AimingCue>()) aiming = c;
    for (auto _ : state) {
        state.PauseTiming();
        refill();
        state.ResumeTiming();
        if (cue && aiming) aiming->ClearPaths();
        runtime.host().RunFrame();
    }
    state.counters["balls"] = count;
    state.counters["contacts"] = contacts ? 1 : 0;
    state.counters["cue"] = cue && aiming ? 1 : 0;
}
// With contacts: about the most balls seen alive at once in balance runs (54
// before the field was reshaped, 47 in 3,300 seeded games after), four times
// that without and with the cue's simulation, and 500. Without: 500 and the
// stress case.
BENCHMARK(BM_GameFrame)
    ->ArgNames({"balls", "contacts", "cue"})
    ->Args({55, 1, 0})
    ->Args({220, 1, 0})
    ->Args({220, 1, 1})
    ->Args({500, 1, 0})
    ->Args({500, 0, 0})
    ->Args({2000, 0, 0})
    ->Unit(benchmark::kMillisecond);

// A whole bot game at gauge 0; the counter is simulated seconds per wall second.
void BM_BotGame(benchmark::State& state) {
    UseTempData();
    double simulated = 0.0;
    unsigned seed = 1;
    for (auto _ : state) {
        Game::RunConfig rc;
        rc.canRender = false;
        rc.bot = true;
        rc.seed = seed++;
        Game::GameRuntime runtime(rc);
        auto r = runtime.Run(Game::kGameSceneIndex);
        simulated += r.seconds;
    }
    state.counters["sim_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BotGame)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
