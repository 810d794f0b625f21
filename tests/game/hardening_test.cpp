// The game scene against a broken start and extreme stored values.
#include "GameTestSupport.h"

#include "engine/platform/Files.h"
#include "engine/ui/Button.h"
#include "framework/core/User.h"

#include <climits>
#include <new>

namespace Kestrune::Game::Testing {

using namespace Engine;
using Core::User;

namespace {

/// The profile's first write runs out of memory, as an endless profile file once
/// made it: the controller's Start throws half way.
class OutOfMemoryOnOpen : public FileOps {
public:
    int Open(const std::string&) override { throw std::bad_alloc(); }
    int OpenExisting(const std::string&) override { throw std::bad_alloc(); }
};

struct BrokenStart : GameFixture {
    OutOfMemoryOnOpen ops;
    void SetUp() override {
        User::ResetForTests();
        User::SetFileOpsForTests(&ops);
        Log::SetMuted(true);
        GameFixture::SetUp();
    }
    void TearDown() override {
        GameFixture::TearDown();
        User::SetFileOpsForTests(nullptr);
        User::ResetForTests();
        Log::SetMuted(false);
    }
};

struct TopStage : GameFixture {
    void SetUp() override {
        User::ResetForTests();
        GameFixture::SetUp();
    }
    void TearDown() override {
        GameFixture::TearDown();
        User::ResetForTests();
    }
};

} // namespace

TEST_F(BrokenStart, AControllerWhoseStartThrewIgnoresItsControls) {
    ASSERT_TRUE(GameManager::instance);
    EXPECT_TRUE(gm().startFailed());
    // The start control, as a tap would press it: before, this reached the half-built
    // controller and crashed on a panel it had not looked up yet.
    GameObject* startPanel = gm().startCanvas->GetChild(0);
    auto* start = startPanel->GetChild(1)->GetComponent<Button>();
    ASSERT_TRUE(start);
    start->onClick.Invoke();
    Frames(30);
    EXPECT_FALSE(gm().isGameStart);
}

TEST_F(TopStage, TheStageStopsAtTheLargestInt) {
    User::SetStage(INT_MAX);
    gm().curBall = 0;
    gm().playball = 0;
    Frames(2);
    EXPECT_EQ(User::Stage(), INT_MAX);
}

} // namespace Kestrune::Game::Testing
