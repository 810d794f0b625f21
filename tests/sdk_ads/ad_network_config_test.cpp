/*
 * Checks how ad network settings are read from JSON, counting the warnings logged on the way. The
 * packaged file must give none and yield known values; the table of bad inputs goes through Parse,
 * where a case states the exact number of warnings and a check on the resulting settings. A
 * Warnings object has to exist before the parsing starts, or the lines would be missed.
 */
#include "sdk/ads/AdNetworkConfig.h"

#include "engine/platform/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestrune::Sdk {
namespace {

// Gathers warning lines while it lives and mutes the log meanwhile. The listener captures this, so
// the destructor must remove it before lines is gone.
struct Warnings {
    Warnings() {
        Engine::Log::SetMuted(true);
        id = Engine::Log::AddListener([this](const std::string& line, const std::string&, Engine::LogType type) {
            if (type == Engine::LogType::Warning) lines.push_back(line);
        });
    }
    ~Warnings() {
        Engine::Log::RemoveListener(id);
        Engine::Log::SetMuted(false);
    }
    std::vector<std::string> lines;
    std::size_t id = 0;
};

TEST(AdNetworkConfig, ThePackagedSettingsReadCleanly) {
    Warnings w;
    AdNetworkConfig c = AdNetworkConfig::LoadPackaged();
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty vector.
    EXPECT_TRUE(w.lines.empty()) << w.lines.front();
    EXPECT_EQ(c.seed, 20240611u);
    EXPECT_DOUBLE_EQ(c.loadLatencySeconds, 1.5);
    EXPECT_DOUBLE_EQ(c.rewardedSeconds, 10.0);
    EXPECT_DOUBLE_EQ(c.interstitialFillRate, 0.9);
    EXPECT_EQ(c.bannerRevenue, 0.0004);
}

// Bad values never stop the network: each is reported and the rest of the file still counts.
struct BadCase {
    const char* json;
    int warnings;
    void (*check)(const AdNetworkConfig&);
};

class AdNetworkConfigBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(AdNetworkConfigBadInput, IsReportedAndLosesNothingElse) {
    Warnings w;
    AdNetworkConfig c = AdNetworkConfig::Parse(GetParam().json);
    EXPECT_EQ(static_cast<int>(w.lines.size()), GetParam().warnings);
    GetParam().check(c);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdNetworkConfigBadInput,
    ::testing::Values(
        BadCase{"{not json", 1, [](const AdNetworkConfig& c) { EXPECT_DOUBLE_EQ(c.rewardedFillRate, 1.0); }},
        BadCase{"[1, 2]", 1, [](const AdNetworkConfig& c) { EXPECT_FALSE(c.offline); }},
        BadCase{R"({"fillRate": {"rewarded": 2.5, "banner": -1}, "offline": true})", 2,
                [](const AdNetworkConfig& c) {
                    // Numbers out of range are clamped to the nearest end, 2.5 to 1.0 and -1 to
                    // 0.0, with one warning each.
                    EXPECT_DOUBLE_EQ(c.rewardedFillRate, 1.0);
                    EXPECT_DOUBLE_EQ(c.bannerFillRate, 0.0);
                    EXPECT_TRUE(c.offline);
                }},
        BadCase{R"({"offline": "yes", "seed": -3, "loadLatencySeconds": "fast", "videoLengthSeconds": 4})", 4,
                [](const AdNetworkConfig& c) {
                    // Four unusable values give four warnings, and the fields keep their defaults.
                    EXPECT_FALSE(c.offline);
                    EXPECT_EQ(c.seed, 1u);
                    EXPECT_DOUBLE_EQ(c.loadLatencySeconds, 1.0);
                    EXPECT_DOUBLE_EQ(c.rewardedSeconds, 10.0);
                }},
        BadCase{
            R"({"placementCaps": {"levelend": 2, "flag": "x", "shop": -1}, "reward": {"amount": 1.5, "name": "Coins"}})",
            3,
            [](const AdNetworkConfig& c) {
                // Only levelend survives: the text cap and the negative cap are dropped, and the
                // fractional amount makes the third warning. The assertion leaves the lambda early
                // so that at() cannot throw on a missing key.
                ASSERT_EQ(c.placementCaps.size(), 1u);
                EXPECT_EQ(c.placementCaps.at("levelend"), 2);
                EXPECT_EQ(c.rewardAmount, 1);
                EXPECT_EQ(c.rewardName, "Coins");
            }},
        BadCase{R"({"impression": {"revenue": {"banner": null, "rewarded": "lots", "interstitial": 0.5}}})", 1,
                [](const AdNetworkConfig& c) {
                    // A null revenue is a valid way to say there is none and gives no warning; the
                    // one warning comes from the text value, which leaves the default 0.012.
                    EXPECT_FALSE(c.bannerRevenue.has_value());
                    EXPECT_EQ(c.rewardedRevenue, 0.012);
                    EXPECT_EQ(c.interstitialRevenue, 0.5);
                }}));

} // namespace
} // namespace Kestrune::Sdk
