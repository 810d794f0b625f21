// The golden record of the simulation: a seeded bot game, physics and contacts
// included, hashed at fixed frames. A change to anything the game's outcome rests
// on (a rule, a collider, the physics settings, the random draws, the frame order)
// changes these numbers. When the change is meant, record the numbers the failure
// prints.
#include "GameStateHash.h"

#include "engine/platform/Log.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

namespace Kestrune::Game::Testing {
namespace {

constexpr std::uint32_t kSeed = 7;
constexpr float kGauge = 0.5f;
constexpr int kEvery = 600; // every 10 s of play
constexpr long long kFrames = 4 * kEvery;

// Frames 600, 1200, 1800 and 2400.
constexpr std::uint64_t kGolden[] = {
    0x36aeca5534df5f8cull,
    0x8b843138b49da320ull,
    0x8851393ec1a12f04ull,
    0xc43213006c5a6d6full,
};

std::string AsTable(const std::vector<std::uint64_t>& hashes) {
    std::string out;
    char line[40];
    for (std::uint64_t h : hashes) {
        std::snprintf(line, sizeof line, "    0x%016" PRIx64 "ull,\n", h);
        out += line;
    }
    return out;
}

TEST(GoldenRun, ASeededBotGameStillPlaysFrameForFrameAsRecorded) {
    Engine::Log::SetMuted(true);
    const Outcome run = PlaySeededGame(kSeed, kGauge, kFrames, kEvery);
    Engine::Log::SetMuted(false);
    ASSERT_EQ(run.hashes.size(), std::size(kGolden));
    EXPECT_GT(run.point, 0) << "the recorded game must score, or the rules are not in it";
    const std::vector<std::uint64_t> golden(std::begin(kGolden), std::end(kGolden));
    for (std::size_t i = 0; i < golden.size(); ++i) {
        if (run.hashes[i] == golden[i]) continue;
        ADD_FAILURE() << "the simulation changed by frame " << (i + 1) * kEvery
                      << ". If the change is meant, record these hashes in kGolden (" << __FILE__ << "):\n"
                      << AsTable(run.hashes);
        break;
    }
}

} // namespace
} // namespace Kestrune::Game::Testing
