// The balance tool's gauge lists and the samples its game runners send back.
#include "tools/balance/BalanceReport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Kestrune::Balance {
namespace {

// An empty want can stand for refusal because an accepted list is never empty. The rows cover
// plain lists, runs filled in by "...", and text that must not be half accepted.
TEST(BalanceGauges, ListsAndStepsAreReadAndBadListsRefused) {
    struct Row {
        const char* text;
        std::vector<float> want; ///< empty: refused
    };
    // The last two rows meet different limits: the finer step is refused by its step count before
    // anything is built, while the other has 1,000 steps, which is allowed, and fails on its final
    // length of 1,001.
    const std::vector<Row> rows = {
        {"0,0.5,1", {0.f, 0.5f, 1.f}},
        {"0,0.1,...,1", {0.f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.f}},
        {"0.2,0.5,0.6,...,0.8", {0.2f, 0.5f, 0.6f, 0.7f, 0.8f}},
        {"0,0.3,...,1", {0.f, 0.3f, 0.6f, 0.9f, 1.f}}, // the last value is kept when the step does not reach it
        {"0.75", {0.75f}},
        {"", {}},
        {"0,,1", {}},
        {"0,x", {}},
        {"0.5abc", {}},
        {"...,1", {}},
        {"0,...,1", {}},
        {"0,0.1,...", {}},
        {"1,0.5,...,0", {}},
        {"0,0.0000000001,...,1", {}}, // ten billion gauges: refused, not built
        {"0,0.001,...,1", {}},        // 1,001 values, one past the most
    };
    for (const Row& row : rows) {
        auto got = ParseGauges(row.text);
        if (row.want.empty()) {
            EXPECT_FALSE(got) << row.text;
            continue;
        }
        ASSERT_TRUE(got) << row.text;
        ASSERT_EQ(got->size(), row.want.size()) << row.text;
        for (std::size_t i = 0; i < row.want.size(); ++i)
            EXPECT_NEAR((*got)[i], row.want[i], 1e-5f) << row.text << " #" << i;
    }
}

// Puts two samples and a broken line into one stream and reads them back in turn. The values fit
// into six significant digits, the stream's default precision, so they return unchanged.
TEST(BalanceSamples, ComeBackAsTheyWereSentAndAMangledLineEndsTheList) {
    GameSample a;
    a.points = 37;
    a.seconds = 81.25;
    a.field.timedOut = 1;
    a.field.escaped = 2;
    a.field.maxStill = 1.5;
    a.field.peakBalls = 33;
    a.field.peakSpeed = 17.5f;
    a.field.overlaps = 4;
    a.field.longestOverlap = 0.12;
    a.field.restPushes = 3;
    a.field.byTemplate = {{10, 40, 20.5}, {0, 0, 0.0}, {27, 60, 61.0}};
    // "12 3.5 oops" gives two numbers, then fails where the number for timedOut is expected.
    std::istringstream in(Encode(a) + Encode(GameSample{}) + "12 3.5 oops\n");
    GameSample b;
    ASSERT_TRUE(Decode(in, b));
    EXPECT_EQ(b.points, 37);
    EXPECT_DOUBLE_EQ(b.seconds, 81.25);
    EXPECT_EQ(b.field.timedOut, 1);
    EXPECT_EQ(b.field.escaped, 2);
    EXPECT_DOUBLE_EQ(b.field.maxStill, 1.5);
    EXPECT_EQ(b.field.peakBalls, 33);
    EXPECT_FLOAT_EQ(b.field.peakSpeed, 17.5f);
    EXPECT_EQ(b.field.overlaps, 4);
    EXPECT_DOUBLE_EQ(b.field.longestOverlap, 0.12);
    EXPECT_EQ(b.field.restPushes, 3);
    ASSERT_EQ(b.field.byTemplate.size(), 3u);
    EXPECT_EQ(b.field.byTemplate[2].points, 27);
    EXPECT_EQ(b.field.byTemplate[2].launches, 60);
    EXPECT_DOUBLE_EQ(b.field.byTemplate[0].seconds, 20.5);
    // Reads into the same b again: its three templates from the first line must be gone after a
    // line that has none.
    ASSERT_TRUE(Decode(in, b));
    EXPECT_EQ(b.points, 0);
    EXPECT_TRUE(b.field.byTemplate.empty());
    EXPECT_FALSE(Decode(in, b));
}

} // namespace
} // namespace Kestrune::Balance
