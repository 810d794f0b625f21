/*
 * Checks how a rewarded video request is answered, from the ask through waiting, showing and
 * closing to one final result. Scripted cases feed requests and SDK reports at set game times,
 * then compare the answers, the number of shows that reached the SDK and, where given, the ad
 * analytics lines. The separate tests below cover what a table can't express: a callback that asks
 * again, an empty callback, the time stamp left by a close, and pausing. The answer follows a
 * close by 0.1 s, and much of the timing here turns on that gap.
 */
#include "AdManagerFixture.h"

#include "engine/platform/DateTime.h"
#include "framework/core/User.h"

#include <gmock/gmock.h>

#include <optional>

using ::testing::ElementsAre;

namespace Kestrune::Ads::Testing {

namespace {

// One step of a script: at a game time, the caller asks or the SDK reports.
enum class R {
    Ask,              ///< ShowRewardedVideo(cb, "levelend", true, 5)
    AskNoWait,        ///< ShowRewardedVideo(cb, "levelend", false, 5)
    Available,        ///< a video loads: the SDK answers yes and reports it
    AvailabilityOnly, ///< the report comes, but the SDK still answers no
    Opened,
    Reward,
    Close,
    ShowFailed509,
    SwitchOff, ///< a development build's ads switch goes off
};
using Step = ScriptStep<R>;
// Steps and answers without a name belong to "A". The times in expected are game seconds, and an
// answer after a close is due 0.1 s later than the close step.
struct RewardedCase {
    const char* name;
    bool availableAtStart;
    std::vector<Step> script;
    std::vector<Expect> expected; ///< every answer, in order, exactly
    int shows;                    ///< ShowRewardedVideo calls that reached the SDK
    // Left out, the analytics are not checked at all; an empty vector is a stricter demand, that
    // no ad line was sent.
    std::optional<std::vector<std::string>> adAnalytics = std::nullopt;
};

std::ostream& operator<<(std::ostream& os, const RewardedCase& c) { return os << c.name; }

} // namespace

class RewardedRequest : public AdManagerTest, public ::testing::WithParamInterface<RewardedCase> {
protected:
    void Apply(const Step& s) {
        switch (s.ev) {
        case R::Ask: RequestRewarded(s.who, true); break;
        case R::AskNoWait: RequestRewarded(s.who, false); break;
        case R::Available:
            // Setting the flag first matters: the manager asks the SDK again when the report
            // comes. With the report alone, as in AvailabilityOnly, the waiting request ends in
            // LOAD_FAIL instead of a show.
            sdk.rewardedAvailable = true;
            sdk.FireRewardedAvailability(true);
            break;
        case R::AvailabilityOnly: sdk.FireRewardedAvailability(true); break;
        case R::Opened: sdk.rewardedVideoOpened.Raise(); break;
        case R::Reward: sdk.FireRewarded("levelend"); break;
        case R::Close: sdk.rewardedVideoClosed.Raise(); break;
        case R::ShowFailed509: sdk.FireRewardedShowFailed(509, "No ads to show"); break;
        case R::SwitchOff:
            // The build has to count as a development build before the switch is used, since the
            // switch belongs to such builds.
            SetDevBuild(true);
            AdManager::Enable(false);
            break;
        }
    }
};

// The request's states: Idle, Waiting (time-out scheduled), Showing, Closing
// (dispatch 0.1 s ahead). Each script checks that every answer comes once, from
// the right state, at the right time, and that nothing else is ever answered.
TEST_P(RewardedRequest, AnswersOnceAtTheRightTime) {
    const RewardedCase& c = GetParam();
    sdk.rewardedAvailable = c.availableAtStart;
    Play(c.script, [this](const Step& s) { Apply(s); });
    // Runs far beyond the five-second waits, so that a time-out which should have been cancelled
    // would show up as an extra answer.
    RunUntil(20.0);

    ExpectAnswers(c.expected);
    // Catches a video started twice, for instance when availability is reported again while one is
    // up.
    EXPECT_EQ(sdk.Count("ShowRewardedVideo(levelend)"), c.shows);
    if (c.adAnalytics) {
        EXPECT_EQ(AdAnalytics(), *c.adAnalytics);
    }
}

// A close at 5 is dispatched at 5.1, so a reward at 5.05 turns the answer into REWARED while one
// at 6 leaves SUCCESS. A request replaces the one before it silently: B asked at 3 times out at 8,
// and A's time-out at 5 never comes. The timer starts with the show, not with Opened, as scripts
// without Opened still expect startTimer. After a show failure a stray reward is dropped, but a
// stray close still stops the timer and sends the Show line.
INSTANTIATE_TEST_SUITE_P(
    States, RewardedRequest,
    ::testing::Values(
        RewardedCase{"NoVideoNoWaitFailsBeforeReturning",
                     false,
                     {{0, R::AskNoWait}},
                     {{"A", "LOAD_FAIL", 0, true}},
                     0,
                     std::vector<std::string>{}},
        RewardedCase{
            "WaitingWithNothingComingTimesOutAtFiveSeconds",
            false,
            {{0, R::Ask}},
            {{"A", "TIME_OUT", 5}},
            0,
            std::vector<std::string>{"game: ad FailedShow RewardedVideo ironsource \"levelend\" reason=Unknown"}},
        RewardedCase{"VideoArrivingDuringTheWaitIsShownAndRewarded",
                     false,
                     {{0, R::Ask}, {2, R::Available}, {3, R::Opened}, {6, R::Reward}, {7, R::Close}},
                     {{"A", "REWARED", 7.1}},
                     1,
                     std::vector<std::string>{"game: startTimer levelend", "game: stopTimer levelend -> 0",
                                              "game: ad Show RewardedVideo ironsource \"levelend\" duration=0",
                                              "game: ad RewardReceived RewardedVideo ironsource \"levelend\""}},
        RewardedCase{"ClosedWithoutARewardSucceeds", true, {{0, R::Ask}, {5, R::Close}}, {{"A", "SUCCESS", 5.1}}, 1},
        RewardedCase{"ARewardReportedJustAfterTheCloseStillCounts",
                     true,
                     {{0, R::Ask}, {5, R::Close}, {5.05, R::Reward}},
                     {{"A", "REWARED", 5.1}},
                     1},
        RewardedCase{"ARewardAfterTheDispatchChangesNothing",
                     true,
                     {{0, R::Ask}, {5, R::Close}, {6, R::Reward}},
                     {{"A", "SUCCESS", 5.1}},
                     1},
        RewardedCase{
            "ShowFailureFailsAtOnce",
            true,
            {{0, R::Ask}, {1, R::ShowFailed509}},
            {{"A", "LOAD_FAIL", 1}},
            1,
            std::vector<std::string>{"game: startTimer levelend",
                                     "game: ad FailedShow RewardedVideo ironsource \"levelend\" reason=NoFill"}},
        RewardedCase{"AStrayCloseAfterAShowFailureIsNotASecondAnswer",
                     true,
                     {{0, R::Ask}, {1, R::ShowFailed509}, {2, R::Close}},
                     {{"A", "LOAD_FAIL", 1}},
                     1},
        RewardedCase{"ANewRequestReplacesAWaitingOneWhichIsNeverAnswered",
                     false,
                     {{0, R::Ask, "A"}, {3, R::Ask, "B"}},
                     {{"B", "TIME_OUT", 8}},
                     0},
        RewardedCase{"ANewRequestDuringTheCloseReplacesTheClosingOne",
                     true,
                     {{0, R::Ask, "A"}, {2, R::Reward}, {3, R::Close}, {3.05, R::AskNoWait, "B"}},
                     {{"B", "LOAD_FAIL", 3.05, true}}, // A is replaced, B already had its answer
                     1},
        RewardedCase{"AvailabilityWhileTheVideoIsUpDoesNotRestartIt",
                     true,
                     {{0, R::Ask}, {1, R::Opened}, {2, R::Reward}, {2.5, R::Available}, {3, R::Close}},
                     {{"A", "REWARED", 3.1}},
                     1},
        RewardedCase{"SwitchedOffDuringTheWaitTheReportFailsItOnceAndTheTimeOutIsGone",
                     false,
                     {{0, R::Ask}, {0.5, R::SwitchOff}, {1, R::Available}},
                     {{"A", "FAIL", 1}},
                     0,
                     std::vector<std::string>{}},
        RewardedCase{"AStrayRewardAfterAShowFailureIsNotReported",
                     true,
                     {{0, R::Ask}, {1, R::ShowFailed509}, {2, R::Reward}, {3, R::Close}},
                     {{"A", "LOAD_FAIL", 1}},
                     1,
                     std::vector<std::string>{"game: startTimer levelend",
                                              "game: ad FailedShow RewardedVideo ironsource \"levelend\" reason=NoFill",
                                              "game: stopTimer levelend -> 0",
                                              "game: ad Show RewardedVideo ironsource \"levelend\" duration=0"}},
        RewardedCase{"AReportWithNoVideoBehindItEndsTheWait",
                     false,
                     {{0, R::Ask}, {1, R::AvailabilityOnly}},
                     {{"A", "LOAD_FAIL", 1, false}},
                     0}),
    [](const auto& info) { return std::string(info.param.name); });

// The callback runs while the manager is finishing the first request. If the manager cleared its
// state after calling back, it would wipe out the request just made and B would never be answered.
TEST_F(AdManagerTest, AnswerThatAsksForTheNextVideoKeepsThatRequestAlive) {
    sdk.rewardedAvailable = true;
    // This show uses up the available video, so the request made from the callback finds none and
    // has to wait.
    AdManager::ShowRewardedVideo(
        [this](Code c) {
            answers.push_back({"A", Name(c), Now()});
            AdManager::ShowRewardedVideo(Rewarded("B"), "levelend", true, 5.f);
        },
        "levelend", true, 5.f);
    sdk.FireRewarded("levelend");
    sdk.rewardedVideoClosed.Raise();
    RunUntil(10.0);
    // Stops the test here if an answer is missing, because the lines below index into the list.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].what, "REWARED");
    EXPECT_EQ(answers[1].who, "B");
    EXPECT_EQ(answers[1].what, "TIME_OUT");
    // B's five seconds count from A's answer, not from the start of the test. The tolerance of 2.5
    // sixtieths of a second, about 0.042 s, allows for answers that land on frame boundaries.
    EXPECT_NEAR(answers[1].at, answers[0].at + 5.0, 2.5 / 60.0);
}

// With no callback there is no answer to look at, so the dispatch is seen through the log and the
// time-out through the analytics.
TEST_F(AdManagerTest, AnEmptyCallbackChangesStateLikeAnyOther) {
    sdk.rewardedAvailable = true;
    AdManager::ShowRewardedVideo({}, "levelend", false, 5.f);
    sdk.rewardedVideoClosed.Raise();
    // One second is more than the 0.1 s to the dispatch, so the first request is finished before
    // the second is made.
    RunUntil(1.0);
    // Asked at 1.0 with a wait of one second, this request times out at about 2.0, inside the run
    // to 3.0.
    AdManager::ShowRewardedVideo({}, "levelend", true, 1.f);
    RunUntil(3.0);
    EXPECT_THAT(logs, ::testing::Contains("DispatchRewardedVideo _isRewarded: False"));
    EXPECT_EQ(AdAnalytics().back(), "game: ad FailedShow RewardedVideo ironsource \"levelend\" reason=Unknown");
}

TEST_F(AdManagerTest, EveryCloseStampsTheLastAdTime) {
    sdk.rewardedAvailable = true;
    for (bool rewarded : {true, false}) {
        // Back to the minimum before each close, so a stamp left by the previous pass can't
        // satisfy the check.
        Core::User::LastAdTime = Engine::DateTime::MinValue();
        RequestRewarded("A", false);
        RunUntil(Now() + 2.0);
        if (rewarded) sdk.FireRewarded("levelend");
        sdk.rewardedVideoClosed.Raise();
        // No frame runs between the close and this check, so the stamp has to be made while the
        // event is raised, not at the dispatch 0.1 s later.
        EXPECT_EQ(Core::User::LastAdTime, Engine::DateTime::Now());
        // The show used up the video, and the next pass asks without waiting, so it needs one
        // ready at once.
        sdk.rewardedAvailable = true;
    }
    Core::User::LastAdTime = Engine::DateTime::MinValue();
    sdk.interstitialLoaded = true;
    RequestInterstitial("I", false);
    RunUntil(Now() + 2.0);
    sdk.interstitialClosed.Raise();
    EXPECT_EQ(Core::User::LastAdTime, Engine::DateTime::Now());
    // Guards the equality above: if the clock itself gave the minimum, a close that stamped
    // nothing would pass.
    EXPECT_NE(Core::User::LastAdTime, Engine::DateTime::MinValue());
}

// Pausing goes to the SDK in either case, but the ad timer is touched only when a request has left
// a placement to name it by.
TEST_F(AdManagerTest, PauseReachesTheSdkAndTheAdTimerOfAStoredRequest) {
    host->SetPaused(true);
    host->SetPaused(false);
    EXPECT_THAT(sdk.calls, ElementsAre("OnPause(true)", "OnPause(false)"));
    EXPECT_TRUE(AdAnalytics().empty()) << "no request, no timer";

    sdk.rewardedAvailable = true;
    // The placement differs from the usual "levelend" to show that the pause lines take theirs
    // from the stored request.
    RequestRewarded("A", false, 5.f, "flag");
    host->SetPaused(true);
    host->SetPaused(false);
    EXPECT_THAT(AdAnalytics(), ElementsAre("game: startTimer flag", "game: pauseTimer flag", "game: resumeTimer flag"));
}

} // namespace Kestrune::Ads::Testing
