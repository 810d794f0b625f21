#include "engine/physics/PairIndex.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

namespace Kestrune::Testing {
namespace {

using Engine::PairIndex;

// Erasing from an open-addressing table must keep every other key findable:
// checked against a reference map through growth and long mixed runs of
// inserts and erases, with keys shaped like pair keys (two ids, a sensor bit).
TEST(PairIndex, AgreesWithAReferenceMapThroughInsertsAndErases) {
    PairIndex index;
    std::unordered_map<std::uint64_t, std::uint32_t> reference;
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::uint32_t> id(1, 300);
    for (int round = 0; round < 20000; ++round) {
        std::uint32_t a = id(rng), b = id(rng);
        std::uint64_t key =
            (std::uint64_t{std::min(a, b)} << 32) | std::max(a, b) | (rng() % 2 ? std::uint64_t{1} << 63 : 0);
        if (reference.count(key)) {
            index.Erase(key);
            reference.erase(key);
        } else {
            index.Insert(key, static_cast<std::uint32_t>(round));
            reference[key] = static_cast<std::uint32_t>(round);
        }
        if (round % 997 == 0) {
            ASSERT_EQ(index.size(), reference.size());
            for (const auto& [k, v] : reference) {
                std::uint32_t* found = index.Find(k);
                ASSERT_NE(found, nullptr) << "lost key " << k << " at round " << round;
                ASSERT_EQ(*found, v);
            }
        }
        ASSERT_EQ(index.Find(key) != nullptr, reference.count(key) == 1);
    }
    index.Clear();
    EXPECT_EQ(index.size(), 0u);
    EXPECT_EQ(index.Find(reference.begin()->first), nullptr);
}

} // namespace
} // namespace Kestrune::Testing
