// links: kestrune_engine
// Frame-loop overhead: what one frame costs per behaviour Update and per pending
// sequence, on the fixed clock with no systems. Items are behaviours (or waiting
// sequences); Google Benchmark reports the time per item as items_per_second.
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/loop/Time.h"
#include "engine/platform/Log.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Kestrune::Engine;

class Counter : public Behaviour {
public:
    void Update() override { ++updates; }
    Sequence WaitLong() { co_await Wait::Seconds{1e9f}; }
    Sequence WaitFrames() {
        for (;;) co_await Wait::NextFrame{};
    }
    long long updates = 0;
};

/// A host with `behaviours` objects, the first `sequences` of which wait on a
/// long Wait::Seconds (one sequence each; more than one object's worth wraps).
struct Scene {
    Host host{HostConfig{}};
    std::vector<Counter*> counters;
    Scene(int behaviours, int sequences, bool perFrame = false) {
        const int objects = std::max(behaviours, 1);
        for (int i = 0; i < objects; ++i) {
            auto* c = CreateGameObject("o")->AddComponent<Counter>();
            if (i >= behaviours) c->SetEnabled(false);
            counters.push_back(c);
        }
        for (int i = 0; i < sequences; ++i) {
            Counter* owner = counters[static_cast<std::size_t>(i) % counters.size()];
            owner->StartSequence(perFrame ? owner->WaitFrames() : owner->WaitLong());
        }
        host.RunFrame(); // Start runs here, outside the timed loop
    }
};

void Report(benchmark::State& state, long long itemsPerFrame) {
    state.SetItemsProcessed(static_cast<long long>(state.iterations()) * itemsPerFrame);
    state.counters["ns_per_item"] =
        benchmark::Counter(static_cast<double>(itemsPerFrame) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frame_us"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// The frame itself with nothing in it: the floor under the numbers below.
void BM_EmptyFrame(benchmark::State& state) {
    Scene scene(0, 0);
    for (auto _ : state) scene.host.RunFrame();
    Report(state, 1);
}
BENCHMARK(BM_EmptyFrame);

/// Behaviours with a trivial Update: per item, the cost of one Update (and the
/// FixedUpdate / LateUpdate visits that find nothing to do).
void BM_BehaviourUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n, 0);
    for (auto _ : state) scene.host.RunFrame();
    Report(state, n);
    benchmark::DoNotOptimize(scene.counters.front()->updates);
}
BENCHMARK(BM_BehaviourUpdate)->Arg(1000)->Arg(10000);

/// Sequences waiting seconds that are far off: per item, the cost of finding one
/// not yet due. The owners' Updates are in the frame too (one owner).
void BM_PendingSequences(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(1, n);
    for (auto _ : state) scene.host.RunFrame();
    Report(state, n);
}
BENCHMARK(BM_PendingSequences)->Arg(1000)->Arg(10000);

/// Sequences resumed every frame (Wait::NextFrame): per item, one resume.
void BM_ResumedSequences(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(1, n, true);
    for (auto _ : state) scene.host.RunFrame();
    Report(state, n);
}
BENCHMARK(BM_ResumedSequences)->Arg(1000);

/// The goal case: 1,000 behaviours plus 1,000 waiting sequences, one per
/// behaviour. Budget: 0.1 ms a frame on one core (frame_us < 100).
void BM_ThousandAndThousand(benchmark::State& state) {
    Scene scene(1000, 1000);
    for (auto _ : state) scene.host.RunFrame();
    Report(state, 2000);
}
BENCHMARK(BM_ThousandAndThousand);

} // namespace

int main(int argc, char** argv) {
    Log::SetMuted(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
