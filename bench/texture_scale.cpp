// links: kestrune_framework
// The texture resize against two yardsticks measured in the same run:
// - stb_image_resize (v0.97) on float RGBA with its triangle filter, one thread;
// - a plain 2 x 2 average of float RGBA over the same source bytes, into a buffer
//   made once, split into the same bands on the same number of threads: as close
//   to the memory-bandwidth floor as a resampler of these buffers can get.
// "Floor_Box2x2" starts its threads on every call, as the scaler once did;
// "Floor_Box2x2_KeptThreads" runs the same bands on threads started once, as the
// scaler does now, so it is the yardstick without the cost of starting threads.
// "Workers" runs the bands alone into a reused buffer; "ChangeScale" is the whole
// call on a texture (output buffer, hand-over to the texture and Apply included),
// and "Texture_ResizeAndSetPixels" what the texture's Resize + SetPixels would cost.
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/render/Texture2D.h"
#include "framework/util/TextureScaleUtil.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <barrier>
#include <functional>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

namespace {

using Kestrune::Engine::Color;
using Kestrune::Util::TextureScaleUtil;

std::vector<Color> Pattern(int w, int h) {
    std::vector<Color> out(static_cast<std::size_t>(w) * h);
    std::uint32_t s = 12345u;
    for (auto& c : out) {
        s = s * 1664525u + 1013904223u;
        const float v = static_cast<float>(s >> 8) / 16777215.f;
        c = Color(v, 1.f - v, v * 0.5f, 1.f);
    }
    return out;
}

const std::vector<Color>& Source(int size) {
    static std::vector<Color> s2048 = Pattern(2048, 2048);
    static std::vector<Color> s1024 = Pattern(1024, 1024);
    return size == 2048 ? s2048 : s1024;
}

int Threads(const benchmark::State& state) {
    return state.range(2) == 0 ? Kestrune::Engine::Device::ProcessorCount() : 1;
}

void Label(benchmark::State& state, int threads) {
    state.SetLabel(std::to_string(state.range(0)) + " -> " + std::to_string(state.range(1)) + ", " +
                   std::to_string(threads) + " thread(s)");
}

void Workers(benchmark::State& state, bool bilinear) {
    Kestrune::Engine::Log::SetMuted(true);
    const int from = static_cast<int>(state.range(0));
    const int to = static_cast<int>(state.range(1));
    const int threads = Threads(state);
    TextureScaleUtil::SetProcessorCountForTests(threads);
    const auto& src = Source(from);
    std::vector<Color> out;
    TextureScaleUtil::ScalePixels(src, from, from, to, to, bilinear, out); // sizes the buffer once
    for (auto _ : state) {
        TextureScaleUtil::ScalePixels(src, from, from, to, to, bilinear, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    TextureScaleUtil::SetProcessorCountForTests(0);
    Label(state, threads);
}

void ChangeScale(benchmark::State& state, bool bilinear) {
    Kestrune::Engine::Log::SetMuted(true);
    const int from = static_cast<int>(state.range(0));
    const int to = static_cast<int>(state.range(1));
    const int threads = Threads(state);
    TextureScaleUtil::SetProcessorCountForTests(threads);
    const auto& src = Source(from);
    Kestrune::Engine::Texture2D texture(from, from);
    for (auto _ : state) {
        state.PauseTiming();
        if (texture.width() != from) texture.Resize(from, from);
        texture.SetPixels(src);
        state.ResumeTiming();
        TextureScaleUtil::ChangeScale(&texture, to, to, bilinear);
        benchmark::DoNotOptimize(texture.pixels().data());
    }
    TextureScaleUtil::SetProcessorCountForTests(0);
    Label(state, threads);
}

// The texture's share of ChangeScale: Resize, then SetPixels of a ready buffer,
// then Apply (the old buffer is freed here).
void BM_Texture_ResizeAndSetPixels(benchmark::State& state) {
    const int from = static_cast<int>(state.range(0));
    const int to = static_cast<int>(state.range(1));
    const auto& src = Source(from);
    Kestrune::Engine::Texture2D texture(from, from);
    for (auto _ : state) {
        state.PauseTiming();
        if (texture.width() != from) texture.Resize(from, from);
        texture.SetPixels(src);
        std::vector<Color> ready(static_cast<std::size_t>(to) * to, Color(0.f, 0.f, 0.f, 0.f));
        state.ResumeTiming();
        texture.Resize(to, to);
        texture.SetPixels(std::move(ready));
        texture.Apply();
        benchmark::DoNotOptimize(texture.pixels().data());
    }
    Label(state, 1);
}

void BM_Workers_Bilinear(benchmark::State& state) { Workers(state, true); }
void BM_Workers_Point(benchmark::State& state) { Workers(state, false); }
void BM_ChangeScale_Bilinear(benchmark::State& state) { ChangeScale(state, true); }
void BM_ChangeScale_Point(benchmark::State& state) { ChangeScale(state, false); }

void BM_Stb_Triangle(benchmark::State& state) {
    const int from = static_cast<int>(state.range(0));
    const int to = static_cast<int>(state.range(1));
    const auto& src = Source(from);
    std::vector<Color> out(static_cast<std::size_t>(to) * to);
    for (auto _ : state) {
        stbir_resize_float_generic(&src[0].r, from, from, 0, &out[0].r, to, to, 0, 4, 3, 0, STBIR_EDGE_CLAMP,
                                   STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR, nullptr);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Label(state, 1);
}

// The floor: each output pixel is the mean of the 2 x 2 source block at the same
// place (the right and top neighbours clamped at the edge), so it reads the same
// bytes as the bilinear rule and writes the same amount, with less arithmetic.
using Lanes = float __attribute__((vector_size(16)));

inline Lanes Load(const Color& c) {
    Lanes v;
    std::memcpy(&v, &c, sizeof v);
    return v;
}

void BoxBand(const Color* src, int sw, int sh, Color* dst, int w, int h, const int* cols, int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
        const int sy = static_cast<int>(static_cast<std::int64_t>(y) * sh / h);
        const Color* r0 = src + static_cast<std::int64_t>(sy) * sw;
        const Color* r1 = src + static_cast<std::int64_t>(std::min(sy + 1, sh - 1)) * sw;
        Color* out = dst + static_cast<std::int64_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const int sx = cols[x];
            const int sx1 = std::min(sx + 1, sw - 1);
            const Lanes v = (Load(r0[sx]) + Load(r0[sx1]) + Load(r1[sx]) + Load(r1[sx1])) * 0.25f;
            std::memcpy(static_cast<void*>(out + x), &v, sizeof v);
        }
    }
}

/// One floor case from the benchmark's arguments: source, output and the bands.
struct BoxCase {
    explicit BoxCase(benchmark::State& state)
        : from(static_cast<int>(state.range(0))), to(static_cast<int>(state.range(1))), threads(Threads(state)),
          src(Source(from)), out(static_cast<std::size_t>(to) * to), cols(static_cast<std::size_t>(to)),
          bands(std::min(threads, to)), slice(to / bands) {
        for (int x = 0; x < to; ++x) cols[x] = static_cast<int>(static_cast<std::int64_t>(x) * from / to);
    }
    /// Band i of `bands`; the last takes the rows the division leaves over.
    void Band(int i) {
        BoxBand(src.data(), from, from, out.data(), to, to, cols.data(), i * slice,
                i == bands - 1 ? to : (i + 1) * slice);
    }

    const int from, to, threads;
    const std::vector<Color>& src;
    std::vector<Color> out;
    std::vector<int> cols;
    const int bands, slice;
};

void BM_Floor_Box2x2(benchmark::State& state) {
    BoxCase box(state);
    for (auto _ : state) {
        std::vector<std::thread> pool;
        for (int i = 0; i < box.bands - 1; ++i) pool.emplace_back([&box, i] { box.Band(i); });
        box.Band(box.bands - 1);
        for (auto& t : pool) t.join();
        benchmark::DoNotOptimize(box.out.data());
        benchmark::ClobberMemory();
    }
    Label(state, box.threads);
}

// The same bands on threads that wait at a barrier between calls.
class KeptThreads {
public:
    explicit KeptThreads(int count) : _start(count), _done(count) {
        for (int i = 0; i < count - 1; ++i)
            _threads.emplace_back([this, i] {
                for (;;) {
                    _start.arrive_and_wait();
                    if (_stop.load()) return;
                    _band(i);
                    _done.arrive_and_wait();
                }
            });
    }
    ~KeptThreads() {
        _stop.store(true);
        _start.arrive_and_wait();
        for (auto& t : _threads) t.join();
    }
    /// Runs band(0) ... band(count - 2) on the threads and band(count - 1) here.
    void Run(const std::function<void(int)>& band) {
        _band = band;
        _start.arrive_and_wait();
        band(static_cast<int>(_threads.size()));
        _done.arrive_and_wait();
    }

private:
    std::barrier<> _start, _done;
    std::atomic<bool> _stop{false};
    std::function<void(int)> _band;
    std::vector<std::thread> _threads;
};

void BM_Floor_Box2x2_KeptThreads(benchmark::State& state) {
    BoxCase box(state);
    KeptThreads pool(box.bands);
    const std::function<void(int)> band = [&box](int i) { box.Band(i); };
    for (auto _ : state) {
        pool.Run(band);
        benchmark::DoNotOptimize(box.out.data());
        benchmark::ClobberMemory();
    }
    Label(state, box.threads);
}

// Arguments: source edge, output edge, 1 = one thread / 0 = every processor.
void Sizes(benchmark::internal::Benchmark* b) {
    for (auto [from, to] : {std::pair{2048, 1024}, std::pair{1024, 1024}})
        for (int one : {1, 0}) b->Args({from, to, one});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void StbSizes(benchmark::internal::Benchmark* b) {
    b->Args({2048, 1024, 1})->Args({1024, 1024, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_Floor_Box2x2)->Apply(Sizes);
BENCHMARK(BM_Floor_Box2x2_KeptThreads)->Apply(Sizes);
BENCHMARK(BM_Workers_Bilinear)->Apply(Sizes);
BENCHMARK(BM_Workers_Point)->Apply(Sizes);
BENCHMARK(BM_ChangeScale_Bilinear)->Apply(Sizes);
BENCHMARK(BM_ChangeScale_Point)->Apply(Sizes);
BENCHMARK(BM_Stb_Triangle)->Apply(StbSizes);
BENCHMARK(BM_Texture_ResizeAndSetPixels)->Apply(StbSizes);

BENCHMARK_MAIN();
