#pragma once
#include "engine/core/Math.h"

#include <any>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

namespace Kestrune::Engine {
class Texture2D;
}

namespace Kestrune::Util {

/// Resizes textures in place with bilinear or point sampling. The output rows are
/// split into one band per processor (never more bands than rows); every band but
/// the last runs on a worker thread and the calling thread does the last one itself.
/// The worker threads are started on first use and then wait for the next resize.
/// Main thread only: the shared buffers below serve one resize at a time. The old
/// pixels of a texture (up to 16 MB) are kept as the next resize's output buffer.
class TextureScaleUtil {
public:
    /// One band of output rows: [Start, End).
    class ThreadData {
    public:
        int Start;
        int End;
        ThreadData(int start, int end) : Start(start), End(end) {}
    };

    /// Resizes `texture` to `width` x `height` (old content discarded, new pixels
    /// uploaded). Blocks until every band is done. A missing texture or a size that
    /// is not positive logs one error line and leaves the texture untouched.
    static void ChangeScale(Engine::Texture2D* texture, int width, int height, bool useBilinear);

    /// The resampling part of ChangeScale on a plain pixel buffer (row after row,
    /// `sourceWidth` x `sourceHeight`): the same checks, bands, threads and log lines,
    /// without a texture. Returns the `width` x `height` result, or an empty buffer
    /// when a check failed.
    static std::vector<Engine::Color> ScalePixels(const std::vector<Engine::Color>& source, int sourceWidth,
                                                  int sourceHeight, int width, int height, bool useBilinear);
    /// The same into `out`, which is resized to `width` x `height` (a buffer that
    /// already has that size is reused: every pixel is overwritten). False, with
    /// `out` unchanged, when a check failed.
    static bool ScalePixels(const std::vector<Engine::Color>& source, int sourceWidth, int sourceHeight, int width,
                            int height, bool useBilinear, std::vector<Engine::Color>& out);

    /// Replaces the device's processor count (a value below 1 restores it).
    static void SetProcessorCountForTests(int count);
    /// Called by each band's worker (on the thread that runs it) just before it
    /// counts itself finished. Set and cleared only while no resize runs.
    static void SetBandObserverForTests(std::function<void(const ThreadData&)> observer);

private:
    friend struct TextureScaleUtilProbe;

    static bool CheckSize(const char* method, int width, int height);
    static bool Prepare(int width, int height);
    static void SetSource(std::span<const Engine::Color> pixels, int sourceWidth, int sourceHeight, int width,
                          int height, bool useBilinear);
    static void Run(int height, bool useBilinear);
    static void BilinearScale(const std::any& obj);
    static void PointScale(const std::any& obj);
    static void FinishBand(const ThreadData* band);
    static Engine::Color ColorLerpUnclamped(const Engine::Color& c1, const Engine::Color& c2, float value);

    /// The source pixels, row after row, while a resize runs: a view of the texture's
    /// own buffer, which nothing writes until every band is done (a copy would only
    /// cost time). Empty between resizes.
    static std::span<const Engine::Color> _textureColors;
    static std::vector<Engine::Color> _newColors;
    static Engine::Vector2 _ratio;
    static int _orgWidth;
    static int _orgHeight;
    static int _targetWidth;
    /// Bands not yet finished. Decremented under _mutex; atomic so that the polling
    /// thread may read it without taking the lock.
    static std::atomic<int> _finishCount;
    /// Reported once per resize: a read that would fall past the end of the source.
    static std::atomic<bool> _reportedOutOfRange;
    static std::mutex* _mutex;
    /// Signalled by the band that brings _finishCount to 0, so the waiting thread
    /// looks again at once instead of at the end of its millisecond.
    static std::condition_variable* _finished;
};

} // namespace Kestrune::Util
