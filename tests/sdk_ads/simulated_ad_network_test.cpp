/*
 * Pins down the behaviour of the simulated ad network: which events come, in what order, with
 * which error codes and at what time. A rewarded video loads by itself after Start, while
 * interstitials and banners load on request. Calls change the network's state at once, but the
 * events reach the journal on a later frame, so tests run some frames before they compare. Waits
 * are chosen just past or just short of the Quick durations, for example 1.1 s for a 1.0 s load,
 * and a change to those durations breaks them.
 */
#include "NetworkFixture.h"

#include "engine/platform/Random.h"
#include "sdk/analytics/ImpressionFeed.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace Kestrune::Sdk::Testing {

namespace {
using Strings = std::vector<std::string>;
}

// Every failure a network can have, for each format, with the code the mediation
// documents for it: these are the codes the no-ad reasons are mapped from.
struct FailureCase {
    const char* name;
    void (*configure)(AdNetworkConfig&);
    Strings expected;
};

// NetworkTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class NetworkFailures : public NetworkTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(NetworkFailures, EachFormatFailsWithItsDocumentedCode) {
    AdNetworkConfig c = Quick();
    // The settings must be changed before Start, which hands its own copy to the network.
    GetParam().configure(c);
    Start(c);
    net->LoadInterstitial();
    net->LoadBanner(AdBannerSize::Standard, AdBannerPosition::Bottom);
    // Long enough for the 1.0 s loads to fail and shorter than the 10 s retry, so the journal
    // holds one failed attempt for each format.
    RunFor(1.1);
    EXPECT_FALSE(net->IsRewardedVideoAvailable());
    EXPECT_FALSE(net->IsInterstitialReady());
    net->ShowRewardedVideo("levelend");
    net->ShowInterstitial("levelend");
    RunFor(0.1);
    EXPECT_THAT(Take(), ElementsAreArray(GetParam().expected));
    EXPECT_FALSE(net->banner().visible);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, NetworkFailures,
    ::testing::Values(FailureCase{"NoFill",
                                  [](AdNetworkConfig& c) {
                                      // With a fill rate of zero the loads end in 509. Showing
                                      // then fails as well, with 1023 for the rewarded video and
                                      // 509 for the interstitial.
                                      c.rewardedFillRate = c.interstitialFillRate = c.bannerFillRate = 0.0;
                                  },
                                  {"available(false)", "interstitialLoadFailed(509)", "bannerLoadFailed(509)",
                                   "rewardedShowFailed(1023)", "interstitialShowFailed(509)"}},
                      FailureCase{"Offline",
                                  [](AdNetworkConfig& c) { c.offline = true; },
                                  {"available(false)", "interstitialLoadFailed(520)", "bannerLoadFailed(520)",
                                   "rewardedShowFailed(520)", "interstitialShowFailed(520)"}},
                      FailureCase{"ServerError",
                                  [](AdNetworkConfig& c) { c.internalErrorRate = 1.0; },
                                  {"available(false)", "interstitialLoadFailed(510)", "bannerLoadFailed(510)",
                                   "rewardedShowFailed(1023)", "interstitialShowFailed(509)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkTest, ResultsArriveAtALaterFrameNeverInsideTheCall) {
    Start(Quick());
    net->LoadInterstitial();
    net->LoadInterstitial(); // one is already loading
    net->ShowRewardedVideo("levelend");
    // Both refusals are already decided here, yet nothing may be heard until a frame runs. The
    // first load is still waiting for its latency, so it adds nothing to the list below.
    EXPECT_TRUE(journal.empty());
    host->RunFrame();
    EXPECT_THAT(Take(), ElementsAre("interstitialLoadFailed(1037)", "rewardedShowFailed(1023)"));
}

// The reward is paid once per show, before the close or (as some networks do) after it.
struct RewardOrderCase {
    bool rewardAfterClose;
    Strings atEnd;
};

class RewardedFlow : public NetworkTest, public ::testing::WithParamInterface<RewardOrderCase> {};

TEST_P(RewardedFlow, LoadsByItselfShowsOnceAndPaysOnce) {
    AdNetworkConfig c = Quick();
    // The flag only swaps the last two events; the parameter carries the matching expected order.
    c.rewardAfterClose = GetParam().rewardAfterClose;
    Start(c);
    RunFor(0.9);
    EXPECT_TRUE(Take().empty());
    RunFor(0.2);
    EXPECT_THAT(Take(), ElementsAre("available(true)"));
    ASSERT_TRUE(net->IsRewardedVideoAvailable());

    net->ShowRewardedVideo("levelend");
    const double shownAt = Engine::Time::realtimeSinceStartup();
    // Availability drops inside the call, whereas the available(false) event arrives with the next
    // frames.
    EXPECT_FALSE(net->IsRewardedVideoAvailable()); // the one ad is in use
    RunFor(0.05);
    EXPECT_THAT(Take(),
                ElementsAre("rewardedOpened", "rewardedStarted", "available(false)", "impression(rewarded,0.012)"));

    // 0.05 and 9.9 make 9.95 s since the show, just short of the 10 s length; the next 0.2 s cross
    // it.
    RunFor(9.9);
    EXPECT_TRUE(journal.empty()) << "closed before the video's length";
    RunFor(0.2);
    // The times have to be read before Take, which clears them along with the journal, and back()
    // needs at least one entry.
    ASSERT_FALSE(times.empty());
    // The tolerance of two frames at 60 per second covers the frame on which the end is noticed
    // and the one on which it is delivered.
    EXPECT_NEAR(times.back() - shownAt, 10.0, 2.0 / 60.0);
    EXPECT_THAT(Take(), ElementsAreArray(GetParam().atEnd));

    // The next video loads after the close.
    RunFor(1.1);
    EXPECT_THAT(Take(), ElementsAre("available(true)"));
}

INSTANTIATE_TEST_SUITE_P(
    Order, RewardedFlow,
    ::testing::Values(RewardOrderCase{false, {"rewardedEnded", "rewarded(Virtual Item,1,levelend)", "rewardedClosed"}},
                      RewardOrderCase{true, {"rewardedEnded", "rewardedClosed", "rewarded(Virtual Item,1,levelend)"}}),
    [](const auto& info) {
        return info.param.rewardAfterClose ? std::string("AfterClose") : std::string("BeforeClose");
    });

TEST_F(NetworkTest, AnInterstitialLoadsOnlyWhenAskedAndShowsOnce) {
    Start(Quick());
    RunFor(1.1);
    Take(); // the rewarded video's availability
    EXPECT_FALSE(net->IsInterstitialReady());

    net->LoadInterstitial();
    RunFor(1.1);
    EXPECT_THAT(Take(), ElementsAre("interstitialReady"));
    // A load while an ad is held repeats the ready event within 0.05 s, far sooner than the 1.0 s
    // a real load takes.
    net->LoadInterstitial(); // already held: reported again, nothing new loads
    RunFor(0.05);
    EXPECT_THAT(Take(), ElementsAre("interstitialReady"));

    net->ShowInterstitial("levelend");
    // The ad is used up as soon as it is shown, before its opened event is delivered. The two
    // calls that follow are refused with different codes, 1036 for the same format and 1022 for
    // the other.
    EXPECT_FALSE(net->IsInterstitialReady());
    net->ShowInterstitial("levelend");  // one is on screen
    net->ShowRewardedVideo("levelend"); // so is any full-screen ad
    RunFor(0.05);
    EXPECT_THAT(Take(), ElementsAre("interstitialOpened", "interstitialShowSucceeded", "impression(interstitial,0.006)",
                                    "interstitialShowFailed(1036)", "rewardedShowFailed(1022)"));
    RunFor(5.1);
    EXPECT_THAT(Take(), ElementsAre("interstitialClosed"));

    net->ShowInterstitial("levelend"); // the loaded one was used up
    RunFor(0.05);
    EXPECT_THAT(Take(), ElementsAre("interstitialShowFailed(509)"));
}

TEST_F(NetworkTest, CapsRefuseWithTheirCodes) {
    AdNetworkConfig c = Quick();
    c.placementCaps["levelend"] = 1;
    c.interstitialSessionCap = 1;
    // With no length the video closes at once, so the 1.2 s wait below covers both the show and
    // the 1.0 s load of the next one.
    c.rewardedSeconds = 0.0;
    Start(c);
    RunFor(1.1);
    net->ShowRewardedVideo("levelend");
    RunFor(1.2); // shown, closed at once, next one loaded
    Take();
    // An ad must be on hand, or the refusal would be 1023 for having none and not 524 for the
    // placement's cap.
    ASSERT_TRUE(net->IsRewardedVideoAvailable());
    net->ShowRewardedVideo("levelend");
    RunFor(0.05);
    EXPECT_THAT(Take(), ElementsAre("rewardedShowFailed(524)"));

    net->LoadInterstitial();
    RunFor(1.1);
    // A placement without a cap of its own is used, so the second show can be refused only by the
    // session cap of 1.
    net->ShowInterstitial("retry");
    RunFor(5.1);
    net->LoadInterstitial();
    RunFor(1.1);
    Take();
    net->ShowInterstitial("retry");
    RunFor(0.05);
    EXPECT_THAT(Take(), ElementsAre("interstitialShowFailed(526)"));
}

TEST_F(NetworkTest, InAWindowTheAdWaitsForItsCloseControlAndPaysOnlyWhenWatched) {
    Start(Quick());
    // From here on the ad no longer closes when its time is up; it waits for CloseFullScreen or
    // SkipFullScreen.
    net->SetInteractive(true);
    RunFor(1.1);
    Take();
    net->ShowRewardedVideo("levelend");
    RunFor(5.0);
    EXPECT_FALSE(net->CloseFullScreen()) << "no close control during the countdown";
    // 5.0 of the 10.0 s are left, give or take a few frames.
    EXPECT_NEAR(net->fullScreen().secondsLeft, 5.0, 0.05);
    RunFor(6.0);
    EXPECT_TRUE(net->fullScreen().closable);
    // The reward is paid when the countdown ends, while the ad is still on screen, so the close
    // below comes without a second one.
    EXPECT_THAT(Take(),
                ElementsAre("rewardedOpened", "rewardedStarted", "available(false)", "impression(rewarded,0.012)",
                            "rewardedEnded", "rewarded(Virtual Item,1,levelend)"));
    RunFor(30.0);
    EXPECT_TRUE(net->fullScreen().showing) << "it does not close by itself";
    EXPECT_TRUE(net->CloseFullScreen());
    RunFor(0.05);
    EXPECT_THAT(Take(), ElementsAre("rewardedClosed"));

    // Leaving before the end closes without a reward.
    RunFor(1.1);
    Take();
    net->ShowRewardedVideo("levelend");
    RunFor(3.0);
    EXPECT_TRUE(net->SkipFullScreen());
    RunFor(0.05);
    // Skipping after 3 of 10 s leaves out rewardedEnded as well as the reward.
    EXPECT_THAT(Take(), ElementsAre("rewardedOpened", "rewardedStarted", "available(false)",
                                    "impression(rewarded,0.012)", "rewardedClosed"));
}

TEST_F(NetworkTest, NothingCountsDownWhileTheAppIsPaused) {
    Start(Quick());
    RunFor(1.1);
    net->ShowRewardedVideo("levelend");
    RunFor(2.0);
    net->OnPause(true);
    // Six times the video's length goes by during the pause; if it counted, the ad would have
    // ended here.
    RunFor(60.0);
    net->OnPause(false);
    Take();
    // The 2.0 s seen before the pause and 7.9 s after it make 9.9 s, so nothing has ended yet;
    // another 0.2 s passes the 10 s mark.
    RunFor(7.9);
    EXPECT_TRUE(journal.empty());
    RunFor(0.2);
    EXPECT_THAT(Take(), ElementsAre("rewardedEnded", "rewarded(Virtual Item,1,levelend)", "rewardedClosed"));
}

TEST_F(NetworkTest, ABannerGoesUpWhenItArrivesAtItsEdge) {
    AdNetworkConfig c = Quick();
    // Without a revenue the impression must still be reported, and the journal writes it as none.
    c.bannerRevenue.reset();
    Start(c);
    RunFor(1.1);
    Take();
    net->LoadBanner(AdBannerSize::Standard, AdBannerPosition::Top);
    RunFor(1.1);
    // The banner shows itself when its load finishes, without a call to DisplayBanner.
    EXPECT_THAT(Take(), ElementsAre("bannerLoaded", "bannerPresented", "impression(banner,none)"));
    EXPECT_TRUE(net->banner().visible);
    EXPECT_EQ(net->banner().position, AdBannerPosition::Top);

    // These six calls run without a frame between them, so each must see the state the one before
    // left. Three of them do nothing; the hide, the second display and the last click produce the
    // four events below.
    net->DisplayBanner(); // already up: nothing
    net->HideBanner();
    net->HideBanner();  // already down: nothing
    net->ClickBanner(); // not on screen: nothing
    net->DisplayBanner();
    net->ClickBanner();
    RunFor(0.05);
    EXPECT_THAT(Take(), ElementsAre("bannerDismissed", "bannerPresented", "bannerClicked", "bannerLeftApplication"));
}

TEST_F(NetworkTest, ImpressionsAlsoReachTheImpressionFeed) {
    Start(Quick());
    std::vector<ImpressionData> seen;
    std::size_t id = ImpressionFeed::Subscribe([&](const ImpressionData& d) { seen.push_back(d); });
    RunFor(1.1);
    net->ShowRewardedVideo("levelend");
    RunFor(0.05);
    // The handler refers to the local vector, so it is unsubscribed before the first assertion
    // that could leave the test early.
    ImpressionFeed::Unsubscribe(id);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].adNetwork, "simulated");
    EXPECT_EQ(seen[0].adUnit, "rewarded");
    EXPECT_EQ(seen[0].instanceName, "Simulated");
    EXPECT_EQ(seen[0].revenue, 0.012);
}

TEST_F(NetworkTest, FillFollowsItsOwnSeedAndLeavesTheGameRandomAlone) {
    // Plays 16 rounds on a fresh network and returns just the load results. A round waits 1.05 s
    // for the load and 5.1 s for the ad to close, so a filled ad is used up before the next
    // request. After a failed load the show is refused too, and the filter below drops that event.
    auto outcomes = [this](std::uint32_t seed) {
        AdNetworkConfig c = Quick();
        c.seed = seed;
        c.interstitialFillRate = 0.5;
        Start(c);
        Take();
        for (int i = 0; i < 16; ++i) {
            net->LoadInterstitial();
            RunFor(1.05);
            net->ShowInterstitial("p");
            RunFor(5.1);
        }
        Strings out;
        for (auto& e : Take())
            if (e == "interstitialReady" || e.starts_with("interstitialLoadFailed")) out.push_back(e);
        return out;
    };
    Engine::Random::InitState(7);
    // Looks ahead at the next value of the game's generator and then restores the saved state, so
    // the draw leaves no trace.
    const float expectedNext = [] {
        std::mt19937 copy = Engine::Random::Generator();
        Engine::Random::Generator() = copy;
        float v = Engine::Random::Value();
        Engine::Random::Generator() = copy;
        return v;
    }();
    Strings a = outcomes(42);
    Strings b = outcomes(42);
    // Equal lists show that the seed alone decides the fill; the next two checks make sure the
    // lists contain both outcomes, since a constant result would match as well.
    EXPECT_EQ(a, b);
    EXPECT_NE(std::count(a.begin(), a.end(), "interstitialReady"), 0);
    EXPECT_NE(std::count(a.begin(), a.end(), "interstitialLoadFailed(509)"), 0);
    // Holds only if neither run drew from the game's generator after the peek above.
    EXPECT_EQ(Engine::Random::Value(), expectedNext);
}

TEST_F(NetworkTest, ANewHostStartsANewRunWithNothingOfTheOldOne) {
    Start(Quick());
    net->SetInteractive(true);
    RunFor(1.1);
    net->ShowRewardedVideo("levelend"); // left on screen when the host goes
    RunFor(0.1);
    // The network outlives its host here, so it has to notice the new run by itself.
    host.reset();
    Engine::MainThread::Clear();
    host = std::make_unique<Engine::Host>(Engine::HostConfig{});
    Take();

    // Checked before the new host has run a frame: the old ad must already be gone.
    EXPECT_FALSE(net->IsRewardedVideoAvailable());
    EXPECT_FALSE(net->fullScreen().showing);
    RunFor(1.1);
    // One event shows that the load started afresh and that nothing from the old run was delivered
    // late.
    EXPECT_THAT(Take(), ElementsAre("available(true)"));
    net->ShowRewardedVideo("levelend");
    RunFor(0.05);
    EXPECT_THAT(Take(),
                ElementsAre("rewardedOpened", "rewardedStarted", "available(false)", "impression(rewarded,0.012)"));
}

TEST_F(NetworkTest, DeliveriesOfADestroyedNetworkAreDropped) {
    Start(Quick());
    RunFor(1.1);
    net->ShowRewardedVideo("levelend");
    // No frame has run since the show, so its events are still undelivered when the network goes.
    net.reset();
    // Removes the earlier available(true), which was delivered properly.
    Take();
    RunFor(1.0);
    EXPECT_TRUE(journal.empty());
}

} // namespace Kestrune::Sdk::Testing
