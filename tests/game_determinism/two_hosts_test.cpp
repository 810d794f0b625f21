// Two hosts on two threads of one process: each plays its seeded game exactly as
// it does alone, frame hash for frame hash.
#include "GameStateHash.h"

#include "engine/platform/Log.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace Kestrune::Game::Testing {
namespace {

constexpr long long kFrames = 2400; // 40 s of play: launches, cup, exits, a game over
constexpr int kEvery = 60;

TEST(TwoHosts, TwoSeededGamesAtOnceEachGiveTheirResultAlone) {
    Engine::Log::SetMuted(true);
    const Outcome aloneA = PlaySeededGame(3, 0.f, kFrames, kEvery);
    const Outcome aloneB = PlaySeededGame(11, 0.6f, kFrames, kEvery);
    ASSERT_EQ(aloneA.hashes.size(), static_cast<std::size_t>(kFrames / kEvery));
    EXPECT_GT(aloneA.point + aloneB.point, 0) << "the bot did score";
    EXPECT_NE(aloneA.hashes, aloneB.hashes) << "the two games differ, so a mix-up would show";

    Outcome a, b;
    std::latch start(2); // both begin together, so their frames interleave
    std::thread ta([&] {
        start.arrive_and_wait();
        a = PlaySeededGame(3, 0.f, kFrames, kEvery);
    });
    std::thread tb([&] {
        start.arrive_and_wait();
        b = PlaySeededGame(11, 0.6f, kFrames, kEvery);
    });
    ta.join();
    tb.join();
    Engine::Log::SetMuted(false);

    for (std::size_t i = 0; i < aloneA.hashes.size(); ++i)
        ASSERT_EQ(a.hashes[i], aloneA.hashes[i]) << "game A parts from its run alone by frame " << (i + 1) * kEvery;
    for (std::size_t i = 0; i < aloneB.hashes.size(); ++i)
        ASSERT_EQ(b.hashes[i], aloneB.hashes[i]) << "game B parts from its run alone by frame " << (i + 1) * kEvery;
    EXPECT_EQ(a, aloneA);
    EXPECT_EQ(b, aloneB);
}

} // namespace
} // namespace Kestrune::Game::Testing
