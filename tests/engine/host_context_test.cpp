// The context slot table's cap holds in every build type: one piece of context
// state too many stops the program with a line that names the cap, rather than
// writing past the table.
#include "engine/platform/HostContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Kestrune::Engine {
namespace {

TEST(HostContextDeathTest, OnePieceOfContextStatePastTheCapStopsWithAClearLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::vector<std::unique_ptr<ContextLocal<int>>> locals;
            for (int i = 0; i <= HostContext::kMaxSlots; ++i) {
                locals.push_back(std::make_unique<ContextLocal<int>>());
                locals.back()->Get() = i;
            }
        },
        "more than 128 pieces of context state .*raise HostContext::kMaxSlots");
}

} // namespace
} // namespace Kestrune::Engine
