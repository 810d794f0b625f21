/*
 * Checks TextureScaleUtil against plain single-threaded versions of its two rules, bilinear and
 * point, comparing results bit for bit. Pattern makes repeatable input, the Reference functions
 * compute the expected pixels, and SameBits reports the first difference. Test hooks set the
 * number of processors and observe the bands of rows handed to threads; they outlast a single
 * test, so the fixture resets them. The remaining tests cover resizing in place, reused buffers,
 * rejected arguments and workers called without a band.
 */
#include "framework/util/TextureScaleUtil.h"

#include "engine/render/Texture2D.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <thread>
#include <tuple>

// The reference below is the plain arithmetic of the resampling rules; it must
// round the same way, so no fused multiply-adds here either.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace Kestrune::Util {

// Reaches the private workers, to call them the way a broken caller would.
struct TextureScaleUtilProbe {
    static void Bilinear(const std::any& obj) { TextureScaleUtil::BilinearScale(obj); }
    static void Point(const std::any& obj) { TextureScaleUtil::PointScale(obj); }
    // The counter is static and keeps its value between calls, so a test compares readings taken
    // before and after.
    static int FinishCount() { return TextureScaleUtil::_finishCount.load(); }
};

namespace {

using Engine::Color;
using Kestrune::Testing::LogCapture;

// A given seed yields the same picture on each run, so a failure can be repeated. The
// multiplication wraps in 32 bits by design of unsigned arithmetic. Dropping the low 8 bits leaves
// 24, which a float holds exactly, and dividing by the largest such value keeps channels between 0
// and 1.
std::vector<Color> Pattern(int w, int h, std::uint32_t seed) {
    std::vector<Color> out(static_cast<std::size_t>(w) * h);
    std::uint32_t s = seed;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 16777215.f;
    };
    for (auto& c : out) c = Color(next(), next(), next(), next());
    return out;
}

// Keep this exact form: a * (1 - t) + b * t is equal on paper but rounds differently and would
// break the bitwise comparison.
float LerpRef(float a, float b, float t) { return a + (b - a) * t; }

Color LerpRef(Color a, Color b, float t) {
    return Color(LerpRef(a.r, b.r, t), LerpRef(a.g, b.g, t), LerpRef(a.b, b.b, t), LerpRef(a.a, b.a, t));
}

// Steps through the source by (sw - 1) / w, so the right and lower neighbours always exist: from
// 100 to 100 the step is 0.99, and column 99 reads at 98.01, between pixels 98 and 99. Both source
// sides must be at least 2; with one column the neighbour would lie outside the row.
std::vector<Color> ReferenceBilinear(const std::vector<Color>& src, int sw, int sh, int w, int h) {
    // The division is nested on purpose here: computing (sw - 1) / w directly could differ in the
    // last bit.
    const float rx = 1.f / (static_cast<float>(w) / static_cast<float>(sw - 1));
    const float ry = 1.f / (static_cast<float>(h) / static_cast<float>(sh - 1));
    std::vector<Color> out(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const int y0 = static_cast<int>(std::floor(ry * static_cast<float>(y)));
        const float fy = ry * static_cast<float>(y) - static_cast<float>(y0);
        for (int x = 0; x < w; ++x) {
            const int x0 = static_cast<int>(std::floor(rx * static_cast<float>(x)));
            const float fx = rx * static_cast<float>(x) - static_cast<float>(x0);
            const Color top = LerpRef(src[sw * y0 + x0], src[sw * y0 + x0 + 1], fx);
            const Color bottom = LerpRef(src[sw * (y0 + 1) + x0], src[sw * (y0 + 1) + x0 + 1], fx);
            out[w * y + x] = LerpRef(top, bottom, fy);
        }
    }
    return out;
}

// Steps by sw / w and cuts off the fraction, with no blending: from 4 to 2 the step is 2, which
// picks columns 0 and 2.
std::vector<Color> ReferencePoint(const std::vector<Color>& src, int sw, int sh, int w, int h) {
    const float rx = static_cast<float>(sw) / static_cast<float>(w);
    const float ry = static_cast<float>(sh) / static_cast<float>(h);
    std::vector<Color> out(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        // The row start is added to the column offset as a float and cut to an integer only
        // afterwards. In a large picture that sum rounds more coarsely than the column alone, so
        // cutting the column first could pick another pixel.
        const float base = static_cast<float>(sw * static_cast<int>(ry * static_cast<float>(y)));
        for (int x = 0; x < w; ++x) out[w * y + x] = src[static_cast<int>(base + rx * static_cast<float>(x))];
    }
    return out;
}

// Bit-for-bit comparison; names the first pixel that differs.
::testing::AssertionResult SameBits(const std::vector<Color>& expected, const std::vector<Color>& actual) {
    // The loop reads both vectors by one index, so their sizes have to agree first.
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "size " << actual.size() << ", expected " << expected.size();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Color& e = expected[i];
        const Color& a = actual[i];
        const float ev[4] = {e.r, e.g, e.b, e.a};
        const float av[4] = {a.r, a.g, a.b, a.a};
        // Compares bit patterns because == treats 0 and -0 as equal and a NaN as unequal to
        // itself.
        for (int k = 0; k < 4; ++k)
            if (std::bit_cast<std::uint32_t>(ev[k]) != std::bit_cast<std::uint32_t>(av[k]))
                return ::testing::AssertionFailure()
                       << "pixel " << i << " channel " << k << ": " << av[k] << ", expected " << ev[k];
    }
    return ::testing::AssertionSuccess();
}

class TextureScaleTest : public ::testing::Test {
protected:
    // Runs after a failed test too. An observer left installed would still refer to the local
    // variables of a test that has ended.
    void TearDown() override {
        TextureScaleUtil::SetProcessorCountForTests(0);
        TextureScaleUtil::SetBandObserverForTests({});
    }
};

// Source width and height, then output width and height.
struct Size {
    int sw, sh, w, h;
};

TEST_F(TextureScaleTest, BothRulesMatchTheFormulasBitForBitOnAnyThreadCount) {
    LogCapture log;
    // The last one is large enough (about 17 MB out) for the output to be written past the caches.
    const Size sizes[] = {{100, 100, 100, 100}, {64, 64, 17, 9},  {37, 23, 64, 50},        {5, 7, 3, 11},
                          {2, 2, 9, 9},         {300, 4, 120, 3}, {1500, 1100, 1100, 1000}};
    for (const Size& s : sizes) {
        // The seed depends on the source size, 3200 for 100 x 100, so the sources differ but stay
        // the same from run to run.
        const auto src = Pattern(s.sw, s.sh, static_cast<std::uint32_t>(s.sw * 31 + s.sh));
        const auto bilinear = ReferenceBilinear(src, s.sw, s.sh, s.w, s.h);
        const auto point = ReferencePoint(src, s.sw, s.sh, s.w, s.h);
        // 15 is more than several of the output heights, such as 3 and 9, so there are also runs
        // with fewer rows than processors.
        for (int threads : {1, 2, 4, 15}) {
            SCOPED_TRACE(::testing::Message()
                         << s.sw << "x" << s.sh << " -> " << s.w << "x" << s.h << " on " << threads << " threads");
            TextureScaleUtil::SetProcessorCountForTests(threads);
            EXPECT_TRUE(SameBits(bilinear, TextureScaleUtil::ScalePixels(src, s.sw, s.sh, s.w, s.h, true)));
            EXPECT_TRUE(SameBits(point, TextureScaleUtil::ScalePixels(src, s.sw, s.sh, s.w, s.h, false)));
        }
    }
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(TextureScaleTest, SameSizeBilinearResamplesAndPointKeepsThePixels) {
    const auto src = Pattern(100, 100, 7);
    const auto bilinear = TextureScaleUtil::ScalePixels(src, 100, 100, 100, 100, true);
    ASSERT_EQ(bilinear.size(), src.size());
    // Ratio 99/100: column 0 maps onto itself, later ones fall between two pixels.
    EXPECT_EQ(bilinear[0], src[0]);
    // Column and row 50 both read at 49.5, halfway between two pixels, where blending changes a
    // random pattern most clearly.
    EXPECT_NE(bilinear[50 * 100 + 50], src[50 * 100 + 50]);
    EXPECT_TRUE(SameBits(src, TextureScaleUtil::ScalePixels(src, 100, 100, 100, 100, false)));
}

TEST_F(TextureScaleTest, PointFromFourToTwoTakesColumnsAndRowsZeroAndTwo) {
    const auto src = Pattern(4, 4, 3);
    const auto out = TextureScaleUtil::ScalePixels(src, 4, 4, 2, 2, false);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], src[0]);
    EXPECT_EQ(out[1], src[2]);
    // Output row 1 reads source row 2, which starts at 2 * 4 = 8; column 1 then adds 2, giving 10
    // on the next line.
    EXPECT_EQ(out[2], src[8]);
    EXPECT_EQ(out[3], src[10]);
}

TEST_F(TextureScaleTest, BandsFollowTheProcessorsAndTheLastOneStaysOnTheCallingThread) {
    struct Case {
        int processors, height;
        std::vector<std::pair<int, int>> workerBands; // on new threads
        std::pair<int, int> callerBand;
        bool progressLines;
    };
    // There are as many bands as processors, but no more than rows. Ten rows on 4 processors give
    // 10 / 4 = 2 rows a band, and the last band takes the remainder, 6 to 10. Three rows on 15
    // processors give three bands of one row.
    const Case cases[] = {
        {4, 10, {{0, 2}, {2, 4}, {4, 6}}, {6, 10}, true},
        {1, 10, {}, {0, 10}, false},
        {4, 1, {}, {0, 1}, false},
        {15, 3, {{0, 1}, {1, 2}}, {2, 3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.processors << " processors, height " << c.height);
        // The observer is called from the worker threads as well, so additions to the list need a
        // lock.
        std::mutex m;
        std::vector<std::tuple<int, int, std::thread::id>> seen;
        TextureScaleUtil::SetBandObserverForTests([&](const TextureScaleUtil::ThreadData& band) {
            std::lock_guard lock(m);
            seen.emplace_back(band.Start, band.End, std::this_thread::get_id());
        });
        TextureScaleUtil::SetProcessorCountForTests(c.processors);
        LogCapture log;
        const auto src = Pattern(8, 8, 1);
        EXPECT_EQ(TextureScaleUtil::ScalePixels(src, 8, 8, 5, c.height, true).size(),
                  static_cast<std::size_t>(5 * c.height));

        std::vector<std::pair<int, int>> workers;
        std::vector<std::pair<int, int>> caller;
        // Reads the list without the lock, which relies on ScalePixels returning only after its
        // workers have reported. The thread id separates the caller's band from the others.
        for (auto& [start, end, id] : seen)
            (id == std::this_thread::get_id() ? caller : workers).emplace_back(start, end);
        // Workers may report in any order, so the bands are sorted before they are compared.
        std::sort(workers.begin(), workers.end());
        EXPECT_EQ(workers, c.workerBands);
        EXPECT_EQ(caller, (std::vector<std::pair<int, int>>{c.callerBand}));
        const std::vector<std::string> progress =
            c.progressLines ? std::vector<std::string>{"Scaleing Process Begin.", "Scaleing Process End."}
                            : std::vector<std::string>{};
        // Progress is logged only when worker threads were used, and the text is compared letter
        // for letter, spelling included.
        EXPECT_EQ(log.Infos(), progress);
    }
}

TEST_F(TextureScaleTest, ChangeScaleResizesTheTextureInPlace) {
    const auto src = Pattern(33, 21, 5);
    for (bool bilinear : {true, false}) {
        // A fresh texture for each rule, because ChangeScale replaces the pixels and the second
        // pass would otherwise start from the first one's result.
        Engine::Texture2D texture(33, 21);
        ASSERT_TRUE(texture.SetPixels(src));
        TextureScaleUtil::SetProcessorCountForTests(4);
        TextureScaleUtil::ChangeScale(&texture, 12, 40, bilinear);
        EXPECT_EQ(texture.width(), 12);
        EXPECT_EQ(texture.height(), 40);
        EXPECT_TRUE(SameBits(bilinear ? ReferenceBilinear(src, 33, 21, 12, 40) : ReferencePoint(src, 33, 21, 12, 40),
                             texture.pixels()));
    }
}

TEST_F(TextureScaleTest, ResizesInARowReuseOldPixelBuffersWithoutLeakingTheirContent) {
    // Old pixel buffers become later outputs: shrunk, grown within their room, or
    // too small; none of their old content may survive into a result.
    const std::pair<int, int> steps[] = {{24, 20}, {20, 20}, {18, 25}, {24, 25}, {40, 30}, {7, 7}};
    // Starts with 693 pixels; the steps then need 480, 400, 450, 600, 1200 and 49, so the room
    // required goes both up and down.
    Engine::Texture2D texture(33, 21);
    ASSERT_TRUE(texture.SetPixels(Pattern(33, 21, 11)));
    Engine::Texture2D other(16, 16);
    TextureScaleUtil::SetProcessorCountForTests(3);
    bool bilinear = true;
    for (auto [w, h] : steps) {
        SCOPED_TRACE(::testing::Message() << texture.width() << "x" << texture.height() << " -> " << w << "x" << h);
        // Has to be a copy, taken with the old width and height before the call, since ChangeScale
        // overwrites what the reference needs as its source.
        const std::vector<Color> before = texture.pixels();
        const int sw = texture.width(), sh = texture.height();
        TextureScaleUtil::ChangeScale(&texture, w, h, bilinear);
        EXPECT_TRUE(SameBits(bilinear ? ReferenceBilinear(before, sw, sh, w, h) : ReferencePoint(before, sw, sh, w, h),
                             texture.pixels()));
        // Another texture in between takes its turn with the kept buffer.
        TextureScaleUtil::ChangeScale(&other, 16, 16, false);
        // Alternating the rules lets a buffer written by one of them be reused by the other.
        bilinear = !bilinear;
    }
}

TEST_F(TextureScaleTest, MisuseLogsOneLineAndLeavesTheTextureAlone) {
    struct Case {
        int width, height;
        const char* line;
    };
    // Width is checked before height, so 0 x 0 reports only the width. Negative values are refused
    // with the same lines as zero.
    const Case cases[] = {
        {0, 0, "[TextureScaleUtil.ChangeScale] width 가 정상적이지 않습니다."},
        {0, 5, "[TextureScaleUtil.ChangeScale] width 가 정상적이지 않습니다."},
        {5, 0, "[TextureScaleUtil.ChangeScale] height 가 정상적이지 않습니다."},
        {-1, 5, "[TextureScaleUtil.ChangeScale] width 가 정상적이지 않습니다."},
        {5, -3, "[TextureScaleUtil.ChangeScale] height 가 정상적이지 않습니다."},
    };
    const auto src = Pattern(4, 4, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        Engine::Texture2D texture(4, 4);
        texture.SetPixels(src);
        LogCapture log;
        TextureScaleUtil::ChangeScale(&texture, c.width, c.height, true);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.line});
        EXPECT_EQ(texture.width(), 4);
        EXPECT_EQ(texture.pixels(), src);
    }
    LogCapture log;
    TextureScaleUtil::ChangeScale(nullptr, 2, 2, true);
    EXPECT_TRUE(TextureScaleUtil::ScalePixels(src, 3, 4, 2, 2, true).empty()); // buffer does not match its size
    // The null texture and the mismatched buffer (16 pixels given, 3 * 4 = 12 claimed) log the
    // same line, so it is expected twice.
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>(2, "[TextureScaleUtil.ChangeScale] 텍스쳐가 정상적이지 않습니다."));
}

TEST_F(TextureScaleTest, BilinearOnASourceThinnerThanTwoPixelsStaysInsideAndSaysSoOnce) {
    for (int threads : {1, 4}) {
        TextureScaleUtil::SetProcessorCountForTests(threads);
        {
            LogCapture log;
            const std::vector<Color> one{Color(0.25f, 0.5f, 0.75f, 1.f)};
            const auto out = TextureScaleUtil::ScalePixels(one, 1, 1, 3, 3, true);
            // With a single source pixel there is nothing to blend with, so all nine outputs must
            // equal it.
            EXPECT_EQ(out, std::vector<Color>(9, one[0]));
            // The missing right neighbour of pixel 0 is column 1 in a buffer of length 1. It is
            // reported once, although nine pixels and up to three threads run into it.
            EXPECT_EQ(log.Errors(), std::vector<std::string>{"1, 0, 1"}); // length, row offset, column
        }
        {
            LogCapture log;
            const auto row = Pattern(4, 1, 9);
            const auto out = TextureScaleUtil::ScalePixels(row, 4, 1, 7, 3, true);
            ASSERT_EQ(out.size(), 21u);
            const std::vector<Color> first(out.begin(), out.begin() + 7);
            // The source has only one row, so the three output rows of 7 pixels must be identical.
            EXPECT_EQ(std::vector<Color>(out.begin() + 7, out.begin() + 14), first);
            EXPECT_EQ(std::vector<Color>(out.begin() + 14, out.end()), first);
            EXPECT_EQ(first[0], row[0]);
            // Here the lower neighbour is missing: the next row would start at offset 4, just past
            // the 4 pixels there are.
            EXPECT_EQ(log.Errors(), std::vector<std::string>{"4, 4, 0"});
        }
    }
}

TEST_F(TextureScaleTest, AWorkerWithoutItsBandWritesNothingButCountsItselfDone) {
    LogCapture log;
    const int before = TextureScaleUtilProbe::FinishCount();
    // The workers are called directly on this thread, first with nothing inside and then with an
    // int where a band is expected.
    TextureScaleUtilProbe::Bilinear(std::any{});
    TextureScaleUtilProbe::Bilinear(std::any(42));
    TextureScaleUtilProbe::Point(std::any{});
    // The count goes down by one for each call even on unusable input; a caller waiting on it
    // would otherwise never see that worker finish.
    EXPECT_EQ(TextureScaleUtilProbe::FinishCount(), before - 3);
    // Three calls leave only two lines, so one of them counts itself done without logging.
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"obj is null", "변환 실패!"}));
}

} // namespace
} // namespace Kestrune::Util
