// links: kestrune_game
// The desktop side of the browser build's frame cost (bench/web_measure.py runs
// both): the game scene at the start screen and with 100 balls kept in play, as
// the headless desktop runs it (no drawing) and with the headless picture drawn
// every frame (the raster renderer, 540x960).
#include "engine/loop/Host.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "engine/render/RenderSystem.h"
#include "game/BallLoad.h"
#include "game/GameRuntime.h"
#include "game/GameScene.h"

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace Kestrune;

namespace {

void UseTempData() {
    static bool done = false;
    if (done) return;
    done = true;
    auto dir = std::filesystem::temp_directory_path() / "kestrune-bench-web";
    std::filesystem::create_directories(dir);
    Engine::Paths::SetPersistentDataPath(dir.string());
    Engine::Log::SetMuted(true);
}

// Arguments: balls (0: the start screen, nothing started), draw (0 or 1).
void BM_DesktopFrame(benchmark::State& state) {
    UseTempData();
    const int balls = static_cast<int>(state.range(0));
    const bool draw = state.range(1) != 0;
    Game::RunConfig rc;
    rc.canRender = draw;
    Game::GameRuntime runtime(rc);
    runtime.Start(Game::kGameSceneIndex);
    runtime.host().RunFrame();
    if (balls > 0) Game::BeginBallLoad();
    // Ten seconds first, as the page does before it measures.
    for (int i = 0; i < 600; ++i) {
        if (balls > 0) Game::KeepBalls(balls);
        runtime.host().RunFrame();
    }
    for (auto _ : state) {
        if (balls > 0) {
            state.PauseTiming();
            Game::KeepBalls(balls);
            state.ResumeTiming();
        }
        runtime.host().RunFrame();
        if (draw) runtime.render()->DrawFrame();
    }
}
BENCHMARK(BM_DesktopFrame)->ArgNames({"balls", "draw"})->ArgsProduct({{0, 100}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
