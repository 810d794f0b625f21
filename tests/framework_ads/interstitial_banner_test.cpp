/*
 * Runs the ad manager through tables of scripted steps and compares what it did with what the
 * table lists. Interstitial scripts play against the game clock and check both the answers to
 * callers and the operations asked of the recording SDK. Banner scripts have no times and no
 * answers, so only the SDK operations are compared. Both compare the whole call list in order, so
 * an extra or missing call fails the case.
 */
#include "AdManagerFixture.h"

#include <gmock/gmock.h>

namespace Kestrune::Ads::Testing {

namespace {

using Strings = std::vector<std::string>;

// The first four steps are the game's calls to the manager; the others are reports from the SDK.
// The number in a failure's name is the error code passed with it.
enum class I {
    Ask,       ///< ShowInterstitial(cb, "levelend", true, 5)
    AskNoWait, ///< ShowInterstitial(cb, "levelend", false, 5)
    LoadOnly,  ///< LoadInterstitial()
    Hide,      ///< HideInterstitial()
    Ready,     ///< the load completes: the SDK answers yes and reports it
    Close,
    LoadFailed509,
    ShowFailed1036,
};
using Step = ScriptStep<I>;
struct InterstitialCase {
    const char* name;
    bool readyAtStart;
    std::vector<Step> script;
    std::vector<Expect> expected; ///< every answer, in order, exactly
    Strings calls;                ///< every SDK operation, in order, exactly
    // Game time in seconds to which the clock runs after the last step. It must lie beyond the
    // last expected answer, so scripts that go past 20 seconds set their own.
    double runUntil = 20.0;
};

// Lets GoogleTest print a failing case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const InterstitialCase& c) { return os << c.name; }

const std::string kLoad = "LoadInterstitial";
// The text holds the placement, which is the default of the fixture's request helpers.
const std::string kShow = "ShowInterstitial(levelend)";

} // namespace

class InterstitialRequest : public AdManagerTest, public ::testing::WithParamInterface<InterstitialCase> {
protected:
    void Apply(const Step& s) {
        switch (s.ev) {
        case I::Ask: RequestInterstitial(s.who, true); break;
        case I::AskNoWait: RequestInterstitial(s.who, false); break;
        case I::LoadOnly: AdManager::LoadInterstitial(); break;
        case I::Hide: AdManager::HideInterstitial(); break;
        case I::Ready:
            // The flag is set before the report is raised, so a manager that asks for readiness
            // while handling the report already gets yes.
            sdk.interstitialLoaded = true;
            sdk.interstitialReady.Raise();
            break;
        case I::Close: sdk.interstitialClosed.Raise(); break;
        case I::LoadFailed509: sdk.FireInterstitialLoadFailed(509, "No ads to show"); break;
        case I::ShowFailed1036: sdk.FireInterstitialShowFailed(1036, "busy"); break;
        }
    }
};

// The request's states: Idle, Loading (show set, load asked), Showing. Each
// script checks every answer (once, at its time) and every SDK call.
TEST_P(InterstitialRequest, AnswersOnceAndAsksTheSdkOnlyWhatItMust) {
    const InterstitialCase& c = GetParam();
    // SetUp has already initialised the manager; this settles what the SDK answers before the
    // first step asks.
    sdk.interstitialLoaded = c.readyAtStart;
    Play(c.script, [this](const Step& s) { Apply(s); });
    // Leaves time for pending time-outs to fire, and for a surplus answer to show up and break the
    // count.
    RunUntil(c.runUntil);

    // A wrong number of answers ends only this helper, so the SDK calls below are still compared.
    ExpectAnswers(c.expected);
    EXPECT_EQ(sdk.calls, c.calls);
}

// A time-out answer comes 5 seconds after its request, not after the load: asked at 1 with a load
// in flight since 0, A hears false at 6. An answer marked true at its end came inside a request
// call, possibly another caller's, as when B's request at 2 answers A. For the 300-second limit, B
// asks at 250, 249 seconds after the ready report at 1, and causes no load; C asks at 302, 301
// seconds after it, and does. Case names become test names, so they must be unique and purely
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    States, InterstitialRequest,
    ::testing::Values(
        InterstitialCase{"TheFirstWaitingRequestLoadsAndIsAnsweredAtTheClose",
                         false,
                         {{0, I::Ask}, {1, I::Ready}, {3, I::Close}},
                         {{"A", "true", 3}},
                         {kLoad, kShow, kLoad}},
        InterstitialCase{"NoLoadResultIsAnsweredAtTheTimeOut", false, {{0, I::Ask}}, {{"A", "false", 5}}, {kLoad}},
        InterstitialCase{"ALoadFailureIsAnsweredAtOnceAndAsksNoNewLoad",
                         false,
                         {{0, I::Ask}, {1, I::LoadFailed509}},
                         {{"A", "false", 1}},
                         {kLoad}},
        InterstitialCase{"AReadyOneIsShownAtOnceAndAShowFailureAnswersFalse",
                         true,
                         {{0, I::Ask}, {1, I::ShowFailed1036}},
                         {{"A", "false", 1}},
                         {kShow}},
        InterstitialCase{"ASecondRequestAnswersTheFirstFalseAndTakesOver",
                         false,
                         {{0, I::Ask, "A"}, {2, I::Ask, "B"}, {3, I::Ready}, {4, I::Close}},
                         {{"A", "false", 2, true}, {"B", "true", 4}},
                         {kLoad, kShow, kLoad}},
        InterstitialCase{"HideDuringTheWaitIsNeverAnsweredAndTheLoadWaitsForTheNext",
                         false,
                         {{0, I::Ask, "A"}, {1, I::Hide}, {2, I::Ready}, {6, I::Ask, "B"}, {7, I::Close}},
                         {{"B", "true", 7}},
                         {kLoad, kShow, kLoad}},
        InterstitialCase{"NotReadyWithoutWaitingIsAnsweredAtOnceAndLeavesNothingPending",
                         false,
                         {{0, I::Ask, "A"}, {1, I::AskNoWait, "B"}, {2, I::Ready}},
                         {{"A", "false", 1, true}, {"B", "false", 1, true}},
                         {kLoad}},
        // A load already in flight is not asked again, but the request still has its
        // time-out; the late ready report then waits for the next request instead
        // of putting an ad up for this one.
        InterstitialCase{"AWaitOnARecentLoadInFlightIsAnsweredAtItsTimeOut",
                         false,
                         {{0, I::LoadOnly}, {1, I::Ask, "A"}, {12, I::Ready}, {20, I::Ask, "B"}, {21, I::Close}},
                         {{"A", "false", 6}, {"B", "true", 21}},
                         {kLoad, kShow, kLoad},
                         30.0},
        InterstitialCase{"ALoadOlderThan300SecondsSinceTheLastReadyReportIsAskedAgain",
                         false,
                         {{0, I::Ask, "A"}, {1, I::Ready}, {2, I::Close}, {250, I::Ask, "B"}, {302, I::Ask, "C"}},
                         {{"A", "true", 2}, {"B", "false", 255}, {"C", "false", 307}},
                         {kLoad, kShow, kLoad, kLoad},
                         320.0},
        InterstitialCase{"ALoadOlderThan300SecondsSinceLaunchIsAskedAgain",
                         false,
                         {{0, I::LoadOnly}, {301, I::Ask}},
                         {{"A", "false", 306}},
                         {kLoad, kLoad},
                         320.0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- banner: the game's wish against the SDK's reports ----

namespace {
// The first four are the game's wishes, the last four the SDK's reports about the banner.
enum class B { LoadTop, LoadBottom, Show, Hide, Loaded, LoadFailed, Presented, Dismissed };
struct BannerCase {
    const char* name;
    std::vector<B> steps;
    Strings calls;
};
std::ostream& operator<<(std::ostream& os, const BannerCase& c) { return os << c.name; }
const std::string kTop = "LoadBanner(Standard,Top)";
const std::string kBottom = "LoadBanner(Standard,Bottom)";
} // namespace

class BannerWish : public AdManagerTest, public ::testing::WithParamInterface<BannerCase> {};

// No frame runs between the steps or before the check, so the manager has to make each SDK call
// within the step that causes it.
TEST_P(BannerWish, FollowsTheWishAgainstTheReports) {
    for (B b : GetParam().steps) {
        switch (b) {
        case B::LoadTop: AdManager::LoadBanner(AdManager::BannerPosiiton::TOP); break;
        case B::LoadBottom: AdManager::LoadBanner(AdManager::BannerPosiiton::BOTTOM); break;
        case B::Show: AdManager::ShowBanner(); break;
        case B::Hide: AdManager::HideBanner(); break;
        case B::Loaded: sdk.bannerLoaded.Raise(); break;
        case B::LoadFailed: sdk.FireBannerLoadFailed(509, "No ads to show"); break;
        case B::Presented: sdk.bannerScreenPresented.Raise(); break;
        case B::Dismissed: sdk.bannerScreenDismissed.Raise(); break;
        }
    }
    EXPECT_EQ(sdk.calls, GetParam().calls);
}

// The wish and the banner's state are tracked apart. In the case of
// HideAsksTheSdkOnlyWhenOnScreen, the first Hide comes before anything is presented and makes no
// call, the second follows Presented and gives HideBanner, and the Dismissed after it agrees with
// the wish, so nothing is shown again. In the last case the failure cancels the earlier Loaded, so
// Show neither displays nor reloads.
INSTANTIATE_TEST_SUITE_P(
    Reports, BannerWish,
    ::testing::Values(
        BannerCase{"ShowBeforeTheLoadCompletesOnlyRecordsTheWish", {B::LoadBottom, B::Show}, {kBottom}},
        BannerCase{"ArrivingWhileWishedNeedsNothingMore", {B::LoadBottom, B::Show, B::Loaded, B::Presented}, {kBottom}},
        BannerCase{"PresentedAgainstTheWishIsHidden", {B::LoadTop, B::Loaded, B::Presented}, {kTop, "HideBanner"}},
        BannerCase{"DismissedWhileWishedIsShownAgain",
                   {B::LoadBottom, B::Show, B::Loaded, B::Presented, B::Dismissed},
                   {kBottom, "DisplayBanner"}},
        BannerCase{"ShowWhileOnScreenReloadsAtTheStoredPosition",
                   {B::LoadTop, B::Show, B::Loaded, B::Presented, B::Show},
                   {kTop, kTop}},
        BannerCase{"HideAsksTheSdkOnlyWhenOnScreen",
                   {B::LoadBottom, B::Hide, B::Show, B::Loaded, B::Presented, B::Hide, B::Dismissed},
                   {kBottom, "HideBanner"}},
        BannerCase{"ShowOfALoadedBannerThatIsDownDisplaysIt",
                   {B::LoadBottom, B::Loaded, B::Presented, B::Dismissed, B::Show},
                   {kBottom, "HideBanner", "DisplayBanner"}},
        BannerCase{"ALoadFailureLeavesOnlyTheWish", {B::LoadBottom, B::Loaded, B::LoadFailed, B::Show}, {kBottom}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace Kestrune::Ads::Testing
