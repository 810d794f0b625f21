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
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>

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

inline Lanes Lerp(Lanes a, Lanes b, float t) { return a + (b - a) * t; }

} // namespace

Color TextureScaleUtil::ColorLerpUnclamped(const Color& c1, const Color& c2, float value) {
    Color out;
    Store(out, Lerp(Load(c1), Load(c2), value));
    return out;
}

void TextureScaleUtil::SetProcessorCountForTests(int count) { g_processorOverride = count > 0 ? count : 0; }

void TextureScaleUtil::SetBandObserverForTests(std::function<void(const ThreadData&)> observer) { g_bandObserver = std::move(observer); }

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

    // The column terms are the same for every row: work them out once per band.
    std::vector<int> columns(static_cast<std::size_t>(targetWidth));
    std::vector<float> fractions(static_cast<std::size_t>(targetWidth));
    for (int x = 0; x < targetWidth; ++x) {
        const float px = ratio.x * static_cast<float>(x);
        const int x0 = static_cast<int>(std::floor(px));
        columns[x] = x0;
        fractions[x] = px - static_cast<float>(x0);
    }
    // x0 never decreases with x, so a row's furthest read is that of its last column.
    const int lastColumn = targetWidth > 0 ? columns[targetWidth - 1] : 0;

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

    for (int y = band->Start; y < band->End; ++y) {
        const float py = ratio.y * static_cast<float>(y);
        const int y0 = static_cast<int>(std::floor(py));
        const float fy = py - static_cast<float>(y0);
        const std::int64_t row0 = static_cast<std::int64_t>(orgWidth) * y0;
        const std::int64_t row1 = static_cast<std::int64_t>(orgWidth) * (y0 + 1);
        Color* out = _newColors.data() + static_cast<std::int64_t>(targetWidth) * y;

        if (row0 >= 0 && row1 + lastColumn + 1 < length) {
            const Color* r0 = src + row0;
            const Color* r1 = src + row1;
            for (int x = 0; x < targetWidth; ++x) {
                const int x0 = columns[x];
                const float fx = fractions[x];
                const Lanes top = Lerp(Load(r0[x0]), Load(r0[x0 + 1]), fx);
                const Lanes bottom = Lerp(Load(r1[x0]), Load(r1[x0 + 1]), fx);
                Store(out[x], Lerp(top, bottom, fy));
            }
        } else {
            for (int x = 0; x < targetWidth; ++x) {
                const int x0 = columns[x];
                const float fx = fractions[x];
                // Read in the rule's order, so the first bad read is the one reported.
                const Color& a = guarded(row0, x0, y0);
                const Color& b = guarded(row0, x0 + 1, y0);
                const Color& c = guarded(row1, x0, y0 + 1);
                const Color& d = guarded(row1, x0 + 1, y0 + 1);
                out[x] = ColorLerpUnclamped(ColorLerpUnclamped(a, b, fx), ColorLerpUnclamped(c, d, fx), fy);
            }
        }
    }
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
        const float base = static_cast<float>(static_cast<std::int64_t>(_orgWidth) * static_cast<std::int64_t>(ratio.y * static_cast<float>(y)));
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
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(cores - 1));
    for (int i = 0; i < cores - 1; ++i) {
        std::any band(ThreadData(i * slice, (i + 1) * slice));
        try {
            threads.emplace_back(worker, band);
        } catch (const std::system_error&) {
            // No thread to be had: the band still has to be done, so do it here.
            worker(band);
        }
    }
    // The last band also takes the rows left over by the integer division.
    worker(std::any(ThreadData((cores - 1) * slice, height)));
    Log::Info("Scaleing Process Begin.");
    {
        // Look again every millisecond at most; the last band also wakes us at once.
        std::unique_lock lock(*_mutex);
        while (_finishCount.load(std::memory_order_acquire) > 0) _finished->wait_for(lock, std::chrono::milliseconds(1));
    }
    Log::Info("Scaleing Process End.");
    // Every band has counted itself finished; joining only lets the threads go.
    for (auto& t : threads) t.join();
}

bool TextureScaleUtil::Prepare(int width, int height) {
    try {
        _newColors.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Color(0.f, 0.f, 0.f, 0.f));
    } catch (const std::exception&) { // bad_alloc, or length_error past the largest buffer
        _newColors = {};
        Log::Error("[TextureScaleUtil.ChangeScale] 메모리가 부족합니다.");
        return false;
    }
    return true;
}

void TextureScaleUtil::SetSource(std::span<const Color> pixels, int sourceWidth, int sourceHeight, int width, int height, bool useBilinear) {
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

bool TextureScaleUtil::ScalePixels(const std::vector<Color>& source, int sourceWidth, int sourceHeight, int width, int height,
                                   bool useBilinear, std::vector<Color>& out) {
    if (sourceWidth <= 0 || sourceHeight <= 0 ||
        static_cast<std::int64_t>(source.size()) != static_cast<std::int64_t>(sourceWidth) * sourceHeight) {
        Log::Error("[TextureScaleUtil.ChangeScale] 텍스쳐가 정상적이지 않습니다.");
        return false;
    }
    if (!CheckSize("TextureScaleUtil.ChangeScale", width, height)) return false;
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

std::vector<Color> TextureScaleUtil::ScalePixels(const std::vector<Color>& source, int sourceWidth, int sourceHeight, int width, int height,
                                                 bool useBilinear) {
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
    if (!Prepare(width, height)) return;

    SetSource(texture->pixels(), texture->width(), texture->height(), width, height, useBilinear);
    Run(height, useBilinear);
    _textureColors = {};

    // The new size and the new pixels in one step: no buffer is filled only to be
    // replaced, and the output buffer is handed over, not copied.
    std::vector<Color> previous;
    texture->Reinitialize(width, height, std::move(_newColors), &previous);
    texture->Apply();
    // Returning tens of megabytes to the system takes milliseconds; the old pixels
    // are nobody's any more, so a short-lived thread frees them off the caller's path.
    if (previous.size() >= (std::size_t{1} << 20)) {
        try {
            std::thread([old = std::move(previous)]() mutable { std::vector<Color>().swap(old); }).detach();
        } catch (const std::system_error&) {
            // No thread to spare: free them here.
        }
    }
    _newColors = {};
}

} // namespace Kestrune::Util
