/*
 * Plays the real game scene against recording doubles of the ad network, the analytics and the
 * review service, and checks what a game over, a continue and a retry send to them. The fixture
 * installs the doubles before the scene is built and takes the scene down before it removes them.
 * A test empties the ball counters to end the game, calls the manager's click methods directly,
 * steps frames to let timers run, then reads the recorded events and the captured log lines. The
 * pacing table repeats one retry scenario under different remote configurations.
 */
#include "GameTestSupport.h"

#include "engine/loop/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/ads/AdManager.h"
#include "framework/core/User.h"
#include "framework/statics/DataBase.h"
#include "framework/statics/RemoteConfig.h"
#include "game/GameFeedback.h"
#include "sdk/Services.h"
#include "sdk/ads/AdMediation.h"
#include "sdk/ads/RecordingAdMediation.h"
#include "sdk/analytics/RecordingAppAnalytics.h"
#include "sdk/review/RecordingReview.h"

namespace Kestrune::Game::Testing {

using namespace Engine;
using Core::User;

namespace {

// Builds the configuration as JSON text. The fixed row with id 0 comes first, so each later row
// can start with a comma. A value of "<missing>" leaves its row out without using up an id: with
// only the interval given, that row gets id 1.
std::string RemoteConfigTable(const std::string& startLevel, const std::string& interval, const std::string& window) {
    std::string rows = R"([{"id":0,"key":"","value":""})";
    int id = 1;
    auto row = [&](const std::string& key, const std::string& value) {
        if (value == "<missing>") return;
        rows += R"(,{"id":)" + std::to_string(id++) + R"(,"key":")" + key + R"(","value":")" + value + R"("})";
    };
    row("INTERSTIAL_START_LEVEL", startLevel);
    row("INTERSTIAL_INTERVAL", interval);
    row("INTERSTIAL_N_SEC_N_SHOW", window);
    return rows + "]";
}

} // namespace

/// The game scene with the recording doubles of the ad network, the analytics and
/// the review service in place of the local stand-ins.
struct ServicesFixture : GameFixture {
    // Held by the fixture and installed by address, so TearDown must uninstall it before the
    // fixture goes away.
    Sdk::RecordingAdMediation ads;
    // The services own this double and the review one; these pointers are only for reading the
    // records and must not be used after Services::Reset.
    Sdk::RecordingAppAnalytics* app = nullptr;
    Sdk::RecordingReview* review = nullptr;
    std::vector<std::string> logLines;
    std::size_t listener = 0;

    void SetUp() override {
        Sdk::AdMediation::Install(&ads);
        auto appDouble = std::make_unique<Sdk::RecordingAppAnalytics>();
        app = appDouble.get();
        Sdk::Services::SetAppAnalytics(std::move(appDouble));
        auto reviewDouble = std::make_unique<Sdk::RecordingReview>();
        review = reviewDouble.get();
        Sdk::Services::SetReview(std::move(reviewDouble));
        // The profile and the parsed tables are static and outlive a test. Without these resets a
        // stage or configuration left by an earlier test would leak into this one, and the first
        // check for stage 1 would depend on the test order.
        User::ResetForTests();
        Statics::DataBase::ResetForTests();
        listener =
            Log::AddListener([this](const std::string& c, const std::string&, LogType) { logLines.push_back(c); });
        GameFixture::SetUp();
        Ads::AdManager::Init();
    }
    void TearDown() override {
        // The listener captures this fixture and appends to logLines, so it has to go before the
        // fixture does.
        Log::RemoveListener(listener);
        // The scene goes while the doubles are still in place, so that anything it calls on its
        // way out still reaches them.
        runtime.reset();
        Sdk::AdMediation::Install(nullptr);
        Sdk::Services::Reset();
    }
    // The game is over when no ball is in hand and none in play; the one frame lets the manager
    // notice it.
    void GameOver() {
        gm().curBall = 0;
        gm().playball = 0;
        Frames(1);
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (auto& e : app->events()) n += e.name == event ? 1 : 0;
        return n;
    }
    // The "action" texts of one event in the order they were logged. An event without that
    // parameter adds nothing, so the size can be lower than Count gives.
    std::vector<std::string> Actions(const std::string& event) const {
        std::vector<std::string> out;
        for (auto& e : app->events())
            if (e.name == event)
                for (auto& p : e.parameters)
                    if (p.name == "action") out.push_back(std::get<std::string>(p.value));
        return out;
    }
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    bool Logged(const std::string& prefix) const {
        for (auto& l : logLines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

TEST_F(ServicesFixture, ALongGameOverReportsTheLevelEndOnceAndAdvancesTheStageOnce) {
    EXPECT_EQ(User::Stage(), 1);
    GameOver();
    // The condition for a game over holds on each of these frames, so a report made per frame
    // would show as a count far above 1.
    Frames(120);
    EXPECT_EQ(Count("level_end"), 1);
    EXPECT_EQ(Count("tutorial_complete"), 1);
    EXPECT_EQ(User::Stage(), 2);
}

TEST_F(ServicesFixture, ContinueAsksOnceAndARefusedVideoLeavesTheControlInert) {
    GameOver();
    gm().ClickToContinue();
    gm().ClickToContinue();
    EXPECT_EQ(Actions("ad_rewarded"), (std::vector<std::string>{"prompt", "start"})) << "the second press does nothing";
    EXPECT_TRUE(gm().loadingPanel->activeSelf());
    // No video arrives: the manager times out after 5 s.
    Frames(60 * 6);
    EXPECT_FALSE(gm().loadingPanel->activeSelf());
    EXPECT_EQ(Actions("ad_rewarded"), (std::vector<std::string>{"prompt", "start", "close"}));
    EXPECT_EQ(gm().curBall, 0);
    EXPECT_TRUE(gm().isRewardClick) << "the continue control stays inert";
    // ...and says so: greyed, with the reason under it.
    GameObject* control = gm().continuePanel->GetChild(0);
    EXPECT_FALSE(control->GetComponent<Button>()->interactable());
    EXPECT_EQ(gm().continuePanel->Find("Reason")->GetComponent<Text>()->text(),
              GameFeedback::RefusalReason(static_cast<std::int32_t>(Ads::AdManager::Code::TIME_OUT)));
    // A press after the refusal must not even log a prompt: the three actions from before stay the
    // whole record.
    gm().ClickToContinue();
    EXPECT_EQ(Actions("ad_rewarded").size(), 3u);
}

TEST_F(ServicesFixture, ARewardGivesNineBallsAndPlayResumesASecondLater) {
    ads.rewardedAvailable = true;
    GameOver();
    EXPECT_FALSE(User::IsRewardShown());
    gm().ClickToContinue();
    // The reward is raised before the close, so it is already known when the result of the video
    // is worked out.
    ads.FireRewarded("levelend");
    ads.rewardedVideoClosed.Raise();
    ads.rewardedAvailable = false;
    Frames(1);
    EXPECT_FALSE(gm().isContinue) << "the result comes 0.1 s after the close";
    // With the frame before, 9 frames or 0.15 s have passed since the close, beyond the 0.1 s
    // delay of 6 frames.
    Frames(8);
    EXPECT_TRUE(gm().isContinue);
    EXPECT_EQ(gm().curBall, 9);
    EXPECT_FALSE(gm().isGameStart);
    // Slightly more than the 60 frames of one second, so the check does not sit on the edge of the
    // timer.
    Frames(62);
    EXPECT_TRUE(gm().isGameStart);
    EXPECT_FALSE(gm().finalPanel->activeSelf());
    EXPECT_TRUE(User::IsRewardShown());
    // isFirst is read before the flag is set: the rewarded report still says 1.
    for (auto& e : app->events()) {
        if (e.name != "ad_rewarded") continue;
        for (auto& p : e.parameters) {
            if (p.name == "is_first") {
                EXPECT_EQ(std::get<std::int64_t>(p.value), 1);
            }
        }
    }
    // The game over after a continue offers only the retry and reports nothing more.
    GameOver();
    Frames(10);
    EXPECT_TRUE(gm().retryPanel->activeSelf());
    // Both values still come from the first game over; a second report would make them 2 and 3.
    EXPECT_EQ(Count("level_end"), 1);
    EXPECT_EQ(User::Stage(), 2);
}

struct PacingRow {
    const char* name;
    std::string startLevel, interval, window;
    int stage;
    double secondsSinceLastAd;
    int presses;
    int expectedShows;
    const char* expectedLine; // a refusal line that must appear, or ""
};

// Each row runs as a test of its own, with a fresh scene, fresh doubles and a reset profile, so
// shows counted for one row do not reach the next.
class PacingTest : public ServicesFixture, public ::testing::WithParamInterface<PacingRow> {};

TEST_P(PacingTest, RetryConsultsTheRemoteConfiguration) {
    const PacingRow& row = GetParam();
    Statics::DataBase::Parse<Statics::RemoteConfig>(RemoteConfigTable(row.startLevel, row.interval, row.window));
    GameOver(); // (this advances the stage; the row's stage is what the press sees)
    User::SetStage(row.stage);
    // Moves the last ad into the past instead of waiting for the interval to run out.
    User::LastAdTime = DateTime::Now().AddSeconds(-row.secondsSinceLastAd);
    // No frame runs between the presses, so they all fall well inside the 300 s window of the rows
    // that set one.
    for (int i = 0; i < row.presses; ++i) gm().ClickToRetry();
    auto starts = Actions("ad_interstitial");
    EXPECT_EQ(static_cast<int>(std::count(starts.begin(), starts.end(), "start")), row.expectedShows) << row.name;
    if (*row.expectedLine) {
        EXPECT_TRUE(Logged(row.expectedLine)) << row.name << ": no line starting " << row.expectedLine;
    }
}

// The count in the window is compared before the new show is added, so a limit of N lets N + 1
// shows through. With "300;1" the presses see 0, 1 and 2 earlier shows: the first two pass and the
// third is refused as "2 < 1". With "300;0" only the first passes. Missing records and a window
// without a count end the same way, with one show for two presses.
INSTANTIATE_TEST_SUITE_P(Table, PacingTest,
                         ::testing::Values(PacingRow{"below the start level", "4", "0", "300;5", 2, 999, 1, 0,
                                                     "CheckInterstitial - false : User.Stage 2"},
                                           PacingRow{"too soon after an ad", "1", "60", "300;5", 2, 10.5, 1, 0,
                                                     "CheckInterstitial - false : interval 10.5"},
                                           PacingRow{"the window lets one more through", "1", "0", "300;1", 2, 999, 3,
                                                     2, "CheckInterstitial - false : N_SEC_N 2 < 1"},
                                           PacingRow{"a count of zero allows only the opening check", "1", "0", "300;0",
                                                     2, 999, 2, 1, "CheckInterstitial - false : N_SEC_N 1 < 0"},
                                           PacingRow{"missing records count as zero", "<missing>", "<missing>",
                                                     "<missing>", 2, 999, 2, 1, ""},
                                           PacingRow{"a window without a count", "1", "0", "300", 2, 999, 2, 1, ""},
                                           PacingRow{"fields that are not integers", "x", "1.5", "a;b", 2, 999, 1, 1,
                                                     ""}),
                         [](const ::testing::TestParamInfo<PacingRow>& info) {
                             std::string n = info.param.name;
                             // Test names may hold only letters, digits and underscores, so "too
                             // soon after an ad" becomes "too_soon_after_an_ad". The cast is
                             // needed because isalnum is undefined for negative char values.
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST_F(ServicesFixture, StageThreeAsksForTheReviewInsteadOfAnInterstitial) {
    // A start level and an interval of zero, so neither of them can be why no interstitial
    // appears.
    Statics::DataBase::Parse<Statics::RemoteConfig>(RemoteConfigTable("0", "0", "0;5"));
    User::SetStage(3);
    GameOver();        // the stage advances to 4 at this game over...
    User::SetStage(3); // ...so put it back to the value the retry press sees
    gm().ClickToRetry();
    EXPECT_EQ(review->requests, 1);
    EXPECT_EQ(review->launches.size(), 1u);
    EXPECT_EQ(Actions("ad_interstitial").size(), 0u);
    // Not even a refusal is logged: the review takes the place of the pacing check, not just of
    // the ad.
    EXPECT_FALSE(Logged("CheckInterstitial"));
    Frames(62);
    EXPECT_NE(GameManager::instance, nullptr);
    EXPECT_EQ(GameManager::instance->point, 0) << "the scene reloaded into a new game";
}

} // namespace Kestrune::Game::Testing
