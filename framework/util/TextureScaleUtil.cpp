#include "framework/util/TextureScaleUtil.h"

#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// The resampling rules are defined as separate single-precision products and
// sums; a fused multiply-add would round once instead of twice and change pixels.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace Kestrune::Util {

using Engine::Color;
using Engine::Log;

std::span<const Color> TextureScaleUtil::_textureColors;
std::vector<Color> TextureScaleUtil::_newColors;
Engine::Vector2 TextureScaleUtil::_ratio;
int TextureScaleUtil::_orgWidth = 0;
int TextureScaleUtil::_orgHeight = 0;
int TextureScaleUtil::_targetWidth = 0;
std::atomic<int> TextureScaleUtil::_finishCount{0};
std::atomic<bool> TextureScaleUtil::_reportedOutOfRange{false};
std::mutex* TextureScaleUtil::_mutex = nullptr;
std::condition_variable* TextureScaleUtil::_finished = nullptr;

namespace {

int g_processorOverride = 0;
std::function<void(const TextureScaleUtil::ThreadData&)> g_bandObserver;

// Threads that run the bands. Starting and joining a dozen threads costs more than
// a whole resize of a megapixel, so each thread, once started, stays for the
// process and waits for its next band. Each has its own slot and lock; the list
// itself is only touched by the thread that runs the resizes. Never destroyed: at
// exit the threads are still waiting, and nothing they use goes away under them.
class BandThreads {
public:
    using Worker = void (*)(const std::any&);

    /// Hands `band` to thread `index` (started on first use). False when no thread
    /// could be started; the caller then runs the band itself.
    bool Post(std::size_t index, Worker worker, std::any band) {
        while (_slots.size() <= index) {
            try {
                _slots.push_back(std::make_unique<Slot>());
            } catch (const std::bad_alloc&) {
                return false;
            }
            try {
                std::thread(&BandThreads::Loop, _slots.back().get()).detach();
            } catch (const std::system_error&) {
                _slots.pop_back();
                return false;
            }
        }
        Slot& slot = *_slots[index];
        {
            std::lock_guard lock(slot.mutex);
            slot.worker = worker;
            slot.band = std::move(band);
        }
        slot.wake.notify_one();
        return true;
    }

private:
    struct Slot {
        std::mutex mutex;
        std::condition_variable wake;
        Worker worker = nullptr; // set: a band is waiting to be run
        std::any band;
    };

    static void Loop(Slot* slot) {
        for (;;) {
            Worker worker;
            std::any band;
            {
                std::unique_lock lock(slot->mutex);
                slot->wake.wait(lock, [slot] { return slot->worker != nullptr; });
                worker = std::exchange(slot->worker, nullptr);
                band = std::move(slot->band);
            }
            worker(band);
        }
    }

    std::vector<std::unique_ptr<Slot>> _slots;
};

BandThreads* g_bandThreads = nullptr;

// Four lanes of a colour. The lane-wise operations round exactly like the scalar
// ones, so the vector form is the same arithmetic, only done four channels at once.
using Lanes = float __attribute__((vector_size(16)));
static_assert(sizeof(Color) == sizeof(Lanes) && std::is_trivially_copyable_v<Color>);

inline Lanes Load(const Color& c) {
    Lanes v;
    std::memcpy(&v, &c, sizeof v);
    return v;
}

inline void Store(Color& c, Lanes v) { std::memcpy(static_cast<void*>(&c), &v, sizeof v); }

// A large output is written past the caches: nothing reads it back during the
// resize, and a normal store would first fetch every line it is about to
// overwrite. The bits written are the same either way.
template <bool Stream>
inline void Put(Color& c, Lanes v) {
#if defined(__SSE2__)
    if constexpr (Stream) {
        _mm_stream_ps(reinterpret_cast<float*>(&c), v);
        return;
    }
#endif
    Store(c, v);
}

// Outputs from this size on are streamed (a quarter of the shared cache, about).
constexpr std::size_t kStreamBytes = std::size_t{8} << 20;

// The previous pixels of a resized texture are kept for the next resize's output
// up to this size: a buffer that is already there costs no allocation, no zero fill
// and no page faults on the caller's thread. Larger ones are given back.
constexpr std::size_t kSpareBytes = std::size_t{16} << 20;
std::vector<Color> g_spare;

// One resize at a time in the process: the band threads, the state above and the
// class's own fields serve one resize. Hosts on two threads take turns here.
std::mutex& ResizeMutex() {
    static std::mutex m;
    return m;
}

bool Fits(const std::vector<Color>& buffer, std::size_t count) {
    // Not when most of it would lie idle in the texture.
    return buffer.capacity() >= count && buffer.capacity() / 2 <= count;
}

// Returning tens of megabytes to the system takes milliseconds; a short-lived
// thread does it off the caller's path when there is one to be had.
void Discard(std::vector<Color>&& pixels) {
    if (pixels.capacity() < (std::size_t{1} << 20)) {
        std::vector<Color>().swap(pixels);
        return;
    }
    try {
        std::thread([old = std::move(pixels)]() mutable { std::vector<Color>().swap(old); }).detach();
    } catch (const std::system_error&) {
        std::vector<Color>().swap(pixels); // no thread to spare: free them here
    }
}

inline Lanes Lerp(Lanes a, Lanes b, float t) { return a + (b - a) * t; }
inline Lanes Lerp(Lanes a, Lanes b, Lanes t) { return a + (b - a) * t; }

// Which horizontal blends one output row has to work out from the source.
enum class RowKind { Both, Lower, Neither };

// One output row of the bilinear rule: top := blend of r0, bottom := blend of r1,
// out := top + (bottom - top) * fy, each blend a + (b - a) * fx. Blends already
// known are read from `upper` / `lower`; new ones are kept there when `keep`.
template <bool Stream>
void BilinearRow(RowKind kind, bool keep, const Color* r0, const Color* r1, const int* cols, const Lanes* fxs, float fy,
                 Lanes* upper, Lanes* lower, Color* out, int width) {
    switch (kind) {
    case RowKind::Neither:
        for (int x = 0; x < width; ++x) Put<Stream>(out[x], Lerp(upper[x], lower[x], fy));
        return;
    case RowKind::Lower:
        for (int x = 0; x < width; ++x) {
            const int x0 = cols[x];
            const Lanes bottom = Lerp(Load(r1[x0]), Load(r1[x0 + 1]), fxs[x]);
            lower[x] = bottom;
            Put<Stream>(out[x], Lerp(upper[x], bottom, fy));
        }
        return;
    case RowKind::Both:
        if (!keep) {
            for (int x = 0; x < width; ++x) {
                const int x0 = cols[x];
                const Lanes fx = fxs[x];
                const Lanes top = Lerp(Load(r0[x0]), Load(r0[x0 + 1]), fx);
                const Lanes bottom = Lerp(Load(r1[x0]), Load(r1[x0 + 1]), fx);
                Put<Stream>(out[x], Lerp(top, bottom, fy));
            }
            return;
        }
        for (int x = 0; x < width; ++x) {
            const int x0 = cols[x];
            const Lanes fx = fxs[x];
            const Lanes top = Lerp(Load(r0[x0]), Load(r0[x0 + 1]), fx);
            const Lanes bottom = Lerp(Load(r1[x0]), Load(r1[x0 + 1]), fx);
            upper[x] = top;
            lower[x] = bottom;
            Put<Stream>(out[x], Lerp(top, bottom, fy));
        }
        return;
    }
}
} // namespace

Color TextureScaleUtil::ColorLerpUnclamped(const Color& c1, const Color& c2, float value) {
    Color out;
    Store(out, Lerp(Load(c1), Load(c2), value));
    return out;
}

void TextureScaleUtil::SetProcessorCountForTests(int count) { g_processorOverride = count > 0 ? count : 0; }

void TextureScaleUtil::SetBandObserverForTests(std::function<void(const ThreadData&)> observer) {
    g_bandObserver = std::move(observer);
}

void TextureScaleUtil::FinishBand(const ThreadData* band) {
    if (band && g_bandObserver) g_bandObserver(*band);
    if (!_mutex) {
        // Only a resize starts threads and it makes the mutex first, so without one
        // this is the only thread touching the count.
        _finishCount.fetch_sub(1, std::memory_order_release);
        return;
    }
    std::lock_guard lock(*_mutex);
    if (_finishCount.fetch_sub(1, std::memory_order_release) == 1) _finished->notify_all();
}

void TextureScaleUtil::BilinearScale(const std::any& obj) {
    const ThreadData* band = std::any_cast<ThreadData>(&obj);
    if (!band) {
        Log::Error(obj.has_value() ? "변환 실패!" : "obj is null");
        FinishBand(nullptr);
        return;
    }

    const Color* src = _textureColors.data();
    const std::int64_t length = static_cast<std::int64_t>(_textureColors.size());
    const int orgWidth = _orgWidth;
    const int targetWidth = _targetWidth;
    const Engine::Vector2 ratio = _ratio;
    const std::size_t columnCount = static_cast<std::size_t>(std::max(targetWidth, 0));

    // The column terms are the same for every row: work them out once per band, the
    // weight already spread over four lanes so the row loops only load it.
    std::vector<int> columns(columnCount);
    std::vector<Lanes> weights(columnCount);
    for (int x = 0; x < targetWidth; ++x) {
        const float px = ratio.x * static_cast<float>(x);
        const int x0 = static_cast<int>(std::floor(px));
        const float fx = px - static_cast<float>(x0);
        columns[x] = x0;
        weights[x] = Lanes{fx, fx, fx, fx};
    }
    // x0 never decreases with x, so a row's furthest read is that of its last column.
    const int lastColumn = targetWidth > 0 ? columns[targetWidth - 1] : 0;

    // The horizontal blend of a source row depends on that row alone, so the blends
    // of the last two source rows are kept: when the output is not much lower than
    // the source, the next output row reads one of them again (or both) and only
    // blends the rows it has not seen. The values are the ones the rule computes
    // anyway, in the same order, so keeping them changes no bit.
    const bool keepRows = ratio.y < 2.f;
    std::vector<Lanes> rowA(keepRows ? columnCount : 0);
    std::vector<Lanes> rowB(keepRows ? columnCount : 0);
    Lanes* upper = rowA.data(); // blend of source row `upperRow`
    Lanes* lower = rowB.data(); // blend of source row `lowerRow`
    int upperRow = -1;
    int lowerRow = -1;

    // A read past the end of the source (a source narrower or lower than 2 pixels)
    // is announced once per resize and takes the nearest pixel inside the source
    // instead; its weight is 0 in those cases, so nothing from outside leaks in.
    auto guarded = [&](std::int64_t rowOffset, int column, int sourceRow) -> const Color& {
        if (rowOffset + column < length) return src[rowOffset + column];
        if (!_reportedOutOfRange.exchange(true))
            Log::Error(std::to_string(length) + ", " + std::to_string(rowOffset) + ", " + std::to_string(column));
        const std::int64_t row = std::clamp(sourceRow, 0, _orgHeight - 1);
        const std::int64_t col = std::clamp(column, 0, orgWidth - 1);
        return src[row * orgWidth + col];
    };

    const int* cols = columns.data();
    const Lanes* fxs = weights.data();
    const bool stream = (reinterpret_cast<std::uintptr_t>(_newColors.data()) % alignof(Lanes)) == 0 &&
                        _newColors.size() * sizeof(Color) >= kStreamBytes;
    for (int y = band->Start; y < band->End; ++y) {
        const float py = ratio.y * static_cast<float>(y);
        const int y0 = static_cast<int>(std::floor(py));
        const float fy = py - static_cast<float>(y0);
        const std::int64_t row0 = static_cast<std::int64_t>(orgWidth) * y0;
        const std::int64_t row1 = static_cast<std::int64_t>(orgWidth) * (y0 + 1);
        Color* out = _newColors.data() + static_cast<std::int64_t>(targetWidth) * y;

        if (row0 < 0 || row1 + lastColumn + 1 >= length) {
            for (int x = 0; x < targetWidth; ++x) {
                const int x0 = cols[x];
                const float fx = fxs[x][0];
                // Read in the rule's order, so the first bad read is the one reported.
                const Color& a = guarded(row0, x0, y0);
                const Color& b = guarded(row0, x0 + 1, y0);
                const Color& c = guarded(row1, x0, y0 + 1);
                const Color& d = guarded(row1, x0 + 1, y0 + 1);
                out[x] = ColorLerpUnclamped(ColorLerpUnclamped(a, b, fx), ColorLerpUnclamped(c, d, fx), fy);
            }
            upperRow = lowerRow = -1;
            continue;
        }

        const Color* r0 = src + row0;
        const Color* r1 = src + row1;
        RowKind kind = RowKind::Both;
        if (keepRows && upperRow == y0 && lowerRow == y0 + 1) {
            kind = RowKind::Neither;
        } else if (keepRows && lowerRow == y0) {
            // One row down: the old lower row is the new upper one.
            std::swap(upper, lower);
            kind = RowKind::Lower;
        }
        if (keepRows) {
            upperRow = y0;
            lowerRow = y0 + 1;
        }
        if (stream)
            BilinearRow<true>(kind, keepRows, r0, r1, cols, fxs, fy, upper, lower, out, targetWidth);
        else
            BilinearRow<false>(kind, keepRows, r0, r1, cols, fxs, fy, upper, lower, out, targetWidth);
    }
#if defined(__SSE2__)
    // Streamed stores are not ordered with the count below; they must land first.
    if (stream) _mm_sfence();
#endif
    FinishBand(band);
}

void TextureScaleUtil::PointScale(const std::any& obj) {
    const ThreadData* band = std::any_cast<ThreadData>(&obj);
    if (!band) {
        FinishBand(nullptr);
        return;
    }

    const Color* src = _textureColors.data();
    const std::int64_t last = static_cast<std::int64_t>(_textureColors.size()) - 1;
    const int targetWidth = _targetWidth;
    const Engine::Vector2 ratio = _ratio;
    for (int y = band->Start; y < band->End; ++y) {
        const float base = static_cast<float>(static_cast<std::int64_t>(_orgWidth) *
                                              static_cast<std::int64_t>(ratio.y * static_cast<float>(y)));
        Color* out = _newColors.data() + static_cast<std::int64_t>(targetWidth) * y;
        for (int x = 0; x < targetWidth; ++x) {
            // Float rounding of base + column on very large sources could land one
            // past the last pixel; such an index takes the last pixel instead.
            const std::int64_t index = static_cast<std::int64_t>(base + ratio.x * static_cast<float>(x));
            out[x] = src[std::clamp<std::int64_t>(index, 0, last)];
        }
    }
    FinishBand(band);
}

bool TextureScaleUtil::CheckSize(const char* method, int width, int height) {
    // Zero is the documented misuse; a negative size cannot describe an image either
    // and gets the same line.
    if (width <= 0 || height <= 0) {
        Log::Error(std::string("[") + method + "] " + (width <= 0 ? "width" : "height") + " 가 정상적이지 않습니다.");
        return false;
    }
    return true;
}

void TextureScaleUtil::Run(int height, bool useBilinear) {
    void (*worker)(const std::any&) = useBilinear ? &BilinearScale : &PointScale;
    const int processors = g_processorOverride > 0 ? g_processorOverride : Engine::Device::ProcessorCount();
    const int cores = std::max(1, std::min(processors, height));
    _finishCount.store(0);
    _reportedOutOfRange.store(false);
    const int slice = height / cores;
    if (!_mutex) {
        // Kept for the process.
        _mutex = new std::mutex();
        _finished = new std::condition_variable();
    }

    if (cores < 2) {
        worker(std::any(ThreadData(0, height)));
        return;
    }

    _finishCount.store(cores);
    if (!g_bandThreads) g_bandThreads = new BandThreads(); // kept for the process
    for (int i = 0; i < cores - 1; ++i) {
        std::any band(ThreadData(i * slice, (i + 1) * slice));
        // No thread to be had: the band still has to be done, so do it here.
        if (!g_bandThreads->Post(static_cast<std::size_t>(i), worker, band)) worker(band);
    }
    // The last band also takes the rows left over by the integer division.
    worker(std::any(ThreadData((cores - 1) * slice, height)));
    Log::Info("Scaleing Process Begin.");
    {
        // Look again every millisecond at most; the last band also wakes us at once.
        std::unique_lock lock(*_mutex);
        while (_finishCount.load(std::memory_order_acquire) > 0)
            _finished->wait_for(lock, std::chrono::milliseconds(1));
    }
    Log::Info("Scaleing Process End.");
}

bool TextureScaleUtil::Prepare(int width, int height) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Every output pixel is written by exactly one band, so a kept buffer needs no
    // clearing; shrinking it writes nothing either.
    if (Fits(g_spare, count)) {
        _newColors.swap(g_spare);
        g_spare = {};
        _newColors.resize(count);
        return true;
    }
    try {
        _newColors.assign(count, Color(0.f, 0.f, 0.f, 0.f));
    } catch (const std::exception&) { // bad_alloc, or length_error past the largest buffer
        _newColors = {};
        Log::Error("[TextureScaleUtil.ChangeScale] 메모리가 부족합니다.");
        return false;
    }
    return true;
}

void TextureScaleUtil::SetSource(std::span<const Color> pixels, int sourceWidth, int sourceHeight, int width,
                                 int height, bool useBilinear) {
    _textureColors = pixels;
    if (useBilinear)
        _ratio = Engine::Vector2(1.f / (static_cast<float>(width) / static_cast<float>(sourceWidth - 1)),
                                 1.f / (static_cast<float>(height) / static_cast<float>(sourceHeight - 1)));
    else
        _ratio = Engine::Vector2(static_cast<float>(sourceWidth) / static_cast<float>(width),
                                 static_cast<float>(sourceHeight) / static_cast<float>(height));
    _orgWidth = sourceWidth;
    _orgHeight = sourceHeight;
    _targetWidth = width;
}

bool TextureScaleUtil::ScalePixels(const std::vector<Color>& source, int sourceWidth, int sourceHeight, int width,
                                   int height, bool useBilinear, std::vector<Color>& out) {
    if (sourceWidth <= 0 || sourceHeight <= 0 ||
        static_cast<std::int64_t>(source.size()) != static_cast<std::int64_t>(sourceWidth) * sourceHeight) {
        Log::Error("[TextureScaleUtil.ChangeScale] 텍스쳐가 정상적이지 않습니다.");
        return false;
    }
    if (!CheckSize("TextureScaleUtil.ChangeScale", width, height)) return false;
    std::lock_guard turn(ResizeMutex());
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (out.size() != count) {
        try {
            out.assign(count, Color(0.f, 0.f, 0.f, 0.f));
        } catch (const std::exception&) { // bad_alloc, or length_error past the largest buffer
            Log::Error("[TextureScaleUtil.ChangeScale] 메모리가 부족합니다.");
            return false;
        }
    }

    _newColors.swap(out);
    SetSource(source, sourceWidth, sourceHeight, width, height, useBilinear);
    Run(height, useBilinear);
    _textureColors = {};
    _newColors.swap(out);
    _newColors = {};
    return true;
}

std::vector<Color> TextureScaleUtil::ScalePixels(const std::vector<Color>& source, int sourceWidth, int sourceHeight,
                                                 int width, int height, bool useBilinear) {
    std::vector<Color> out;
    ScalePixels(source, sourceWidth, sourceHeight, width, height, useBilinear, out);
    return out;
}

void TextureScaleUtil::ChangeScale(Engine::Texture2D* texture, int width, int height, bool useBilinear) {
    constexpr const char* method = "TextureScaleUtil.ChangeScale";
    if (!texture || texture->width() <= 0 || texture->height() <= 0) {
        Log::Error("[TextureScaleUtil.ChangeScale] 텍스쳐가 정상적이지 않습니다.");
        return;
    }
    if (!CheckSize(method, width, height)) return;
    std::lock_guard turn(ResizeMutex());
    if (!Prepare(width, height)) return;

    SetSource(texture->pixels(), texture->width(), texture->height(), width, height, useBilinear);
    Run(height, useBilinear);
    _textureColors = {};

    // The new size and the new pixels in one step: no buffer is filled only to be
    // replaced, and the output buffer is handed over, not copied.
    std::vector<Color> previous;
    texture->Reinitialize(width, height, std::move(_newColors), &previous);
    texture->Apply();
    _newColors = {};
    // The old pixels are nobody's any more: small enough, they become the next
    // resize's output; else they go back to the system off the caller's path.
    if (previous.capacity() * sizeof(Color) <= kSpareBytes && previous.capacity() >= g_spare.capacity())
        std::swap(previous, g_spare);
    Discard(std::move(previous));
}

} // namespace Kestrune::Util
