// The desktop's arithmetic and input: frame deadlines on a fixed grid, the window
// that fits the display, and keys latched once per frame.
#include "engine/loop/FramePacer.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlatformWindow.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace Kestrune::Engine::Testing {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::microseconds;

TEST(FramePacerTest, LateWakeUpsDoNotMoveTheGridAndAStallStartsANewOne) {
    FramePacer pacer;
    const Clock::time_point t0{};
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    EXPECT_EQ(pacer.Next(t0, 60), t0) << "the first frame of a grid starts at once";
    // Each wake-up comes 0.3 ms after its deadline; the deadlines stay on the grid.
    Clock::time_point wake = t0;
    for (int k = 1; k <= 1800; ++k) {
        const auto due = pacer.Next(wake, 60);
        ASSERT_EQ(due, t0 + period * k) << "frame " << k;
        wake = due + microseconds(300);
    }
    // A frame that ran long (less than a period) is followed by one that does not wait.
    const auto late = wake + period + period / 2;
    EXPECT_LT(pacer.Next(late, 60), late);
    // A stall longer than a period: the next frame starts now, on a new grid.
    const auto stalled = late + std::chrono::milliseconds(250);
    EXPECT_EQ(pacer.Next(stalled, 60), stalled);
    EXPECT_EQ(pacer.Next(stalled, 60), stalled + period);
    // Another rate starts another grid; no cap means no wait.
    EXPECT_EQ(pacer.Next(stalled + period, 30), stalled + period);
    EXPECT_EQ(pacer.Next(stalled + period * 2, 0), stalled + period * 2);
}

TEST(FitWindowToDisplayTest, LargestNineBySixteenClientInsideTheUsableAreaCentred) {
    struct Row {
        const char* name;
        DesktopRect usable;
        WindowFrame frame;
        DesktopRect expected;
    };
    for (const Row& row : {
             // A laptop screen under a window manager with a 20 px title bar and 4 px borders.
             Row{"1366x768", {0, 0, 1366, 768}, {4, 20, 4, 4}, {474, 20, 418, 744}},
             // A panel at the top of a full-HD screen.
             Row{"1920x1080 panel", {0, 28, 1920, 1052}, {0, 30, 0, 0}, {673, 58, 574, 1022}},
             // No frame at all (no window manager).
             Row{"bare", {0, 0, 1366, 768}, {}, {467, 0, 432, 768}},
             // A portrait screen: the client is almost as wide as the screen.
             Row{"portrait", {0, 0, 1080, 1920}, {10, 40, 10, 10}, {14, 40, 1051, 1870}},
             // The second monitor, to the right of the first.
             Row{"second monitor", {1920, 0, 1280, 1024}, {0, 24, 0, 0}, {2279, 24, 562, 1000}},
             // Absurdly small: still a window.
             Row{"tiny", {0, 0, 10, 10}, {20, 20, 20, 20}, {20, 20, 1, 1}},
         }) {
        const DesktopRect got = FitWindowToDisplay(row.usable, row.frame, 9, 16);
        EXPECT_EQ(got, row.expected) << row.name << ": got " << got.width << "x" << got.height << " at " << got.x << ","
                                     << got.y;
        if (got.width > 1) {
            EXPECT_LE(got.y + got.height + row.frame.bottom, row.usable.y + row.usable.height) << row.name;
            EXPECT_GE(got.y - row.frame.top, row.usable.y) << row.name;
            EXPECT_NEAR(static_cast<double>(got.width) / got.height, 9.0 / 16.0, 0.005) << row.name;
        }
    }
}

TEST(InputKeysTest, AKeyIsDownInTheFrameItWentDownAndHeldUntilReleased) {
    Input::Reset();
    Input::FeedKey(KeyCode::Escape, true);
    Input::Latch(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    Input::Latch(2);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape)) << "down counts once";
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Input::FeedKey(KeyCode::Escape, false);
    Input::Latch(3);
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));

    // Pressed and released between two frames: the press is not lost.
    Input::FeedKey(KeyCode::M, true);
    Input::FeedKey(KeyCode::M, false);
    Input::Latch(4);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::M));
    EXPECT_FALSE(Input::GetKey(KeyCode::M));

    // Scripted: down on its frame, up on the next.
    Input::ScriptKey(10, KeyCode::Return);
    Input::Latch(10);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    Input::Latch(11);
    EXPECT_FALSE(Input::GetKey(KeyCode::Return));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Count)) << "out of range reads as up";
    Input::Reset();
}

TEST(InputKeysTest, EveryKeyHasOneNameThatGivesItBack) {
    std::set<std::string_view> names;
    for (int i = 0; i < static_cast<int>(KeyCode::Count); ++i) {
        const auto key = static_cast<KeyCode>(i);
        const std::string_view name = KeyName(key);
        ASSERT_FALSE(name.empty()) << i;
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
        EXPECT_EQ(KeyNamed(name), key) << name;
    }
    EXPECT_EQ(names.size(), 9u + 26u + 10u + 12u);
    for (const char* wrong : {"", "a", "Alpha1", "F13", "Escape "}) EXPECT_FALSE(KeyNamed(wrong)) << wrong;
}

// Presses between two frames each count; holding, or a release alone, adds none.
TEST(InputKeysTest, EveryPressBetweenTwoFramesCounts) {
    struct Case {
        const char* what;
        bool heldBefore;
        std::vector<bool> events; ///< Tab down (true) or up (false), in order, before one latch
        int presses;
        bool heldAfter;
    };
    const Case cases[] = {
        {"two quick presses", false, {true, false, true, false}, 2, false},
        {"three, the last held", false, {true, false, true, false, true}, 3, true},
        {"released and pressed again", true, {false, true}, 1, true},
        {"a down while held (repeat)", true, {true}, 0, true},
        {"a release alone", true, {false}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Input::Reset();
        if (c.heldBefore) {
            Input::FeedKey(KeyCode::Tab, true);
            Input::Latch(1);
        }
        for (bool down : c.events) Input::FeedKey(KeyCode::Tab, down);
        Input::Latch(2);
        EXPECT_EQ(Input::GetKeyPresses(KeyCode::Tab), c.presses);
        EXPECT_EQ(Input::GetKeyDown(KeyCode::Tab), c.presses > 0);
        EXPECT_EQ(Input::GetKey(KeyCode::Tab), c.heldAfter);
        Input::Latch(3);
        EXPECT_EQ(Input::GetKeyPresses(KeyCode::Tab), 0) << "the next frame starts again";
    }
    EXPECT_EQ(Input::GetKeyPresses(KeyCode::Count), 0);
    Input::Reset();
}

} // namespace
} // namespace Kestrune::Engine::Testing
