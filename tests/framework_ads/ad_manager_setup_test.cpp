/*
 * Checks how the ad manager is created, wired to the mediation SDK, switched off, logged and
 * reported to analytics. The fixture has already called Init on a fresh host, so a test that needs
 * another starting state replaces the host and calls Init itself. Requests go through the static
 * AdManager calls, SDK events are raised by hand on the recording double, and results are read
 * from the recorded calls, answers, log lines and analytics. The last test swaps the double for a
 * simulated network that produces the events over game time.
 */
#include "AdManagerFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "sdk/ads/SimulatedAdNetwork.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace Kestrune::Ads::Testing {

namespace {
// Returns how many of the 22 events have exactly `expected` handlers, so a result of 22 means all
// of them match. Comparing event by event, not summing handlers, keeps a double subscription on
// one event from hiding a missing one on another. An event added to the interface has to be added
// to this list and to the expected 22.
std::size_t HandlersOnEveryEvent(Sdk::IAdMediation& s, std::size_t expected) {
    const std::size_t counts[] = {s.rewardedVideoOpened.HandlerCount(),
                                  s.rewardedVideoClosed.HandlerCount(),
                                  s.rewardedVideoAvailabilityChanged.HandlerCount(),
                                  s.rewardedVideoStarted.HandlerCount(),
                                  s.rewardedVideoEnded.HandlerCount(),
                                  s.rewardedVideoRewarded.HandlerCount(),
                                  s.rewardedVideoShowFailed.HandlerCount(),
                                  s.rewardedVideoClicked.HandlerCount(),
                                  s.interstitialReady.HandlerCount(),
                                  s.interstitialLoadFailed.HandlerCount(),
                                  s.interstitialShowSucceeded.HandlerCount(),
                                  s.interstitialShowFailed.HandlerCount(),
                                  s.interstitialClicked.HandlerCount(),
                                  s.interstitialOpened.HandlerCount(),
                                  s.interstitialClosed.HandlerCount(),
                                  s.bannerLoaded.HandlerCount(),
                                  s.bannerLoadFailed.HandlerCount(),
                                  s.bannerClicked.HandlerCount(),
                                  s.bannerScreenPresented.HandlerCount(),
                                  s.bannerScreenDismissed.HandlerCount(),
                                  s.bannerLeftApplication.HandlerCount(),
                                  s.impressionSucceeded.HandlerCount()};
    std::size_t matching = 0;
    for (std::size_t c : counts) matching += c == expected ? 1 : 0;
    return matching;
}

// Looks at root objects alone and skips those no longer alive, so an object that was destroyed but
// is still listed does not count.
std::size_t ObjectsNamed(const std::string& name) {
    std::size_t n = 0;
    for (Engine::GameObject* o : Engine::World::Current().Roots()) n += o->IsAlive() && o->name == name ? 1 : 0;
    return n;
}
} // namespace

TEST_F(AdManagerTest, InitMakesOneKeptManagerWiredOnceToEveryEvent) {
    AdManager* first = AdManager::singleton();
    ASSERT_NE(first, nullptr);
    // SetUp has already called Init, so this is the second call and must leave the first manager
    // in place.
    AdManager::Init();
    EXPECT_EQ(AdManager::singleton(), first);
    EXPECT_EQ(ObjectsNamed("AdManager"), 1u);
    EXPECT_TRUE(first->gameObject()->keepAlive());
    EXPECT_EQ(HandlersOnEveryEvent(sdk, 1), 22u);

    // A second component anywhere removes its own object and wires nothing.
    Engine::GameObject* stray = Engine::CreateGameObject("Stray");
    stray->AddComponent<AdManager>();
    // No frame has run since the component was added, so the object must be gone as soon as
    // AddComponent returns.
    EXPECT_FALSE(stray->IsAlive());
    EXPECT_EQ(AdManager::singleton(), first);
    EXPECT_EQ(HandlersOnEveryEvent(sdk, 1), 22u);

    // Turning the manager off and on again does not subscribe twice.
    first->SetEnabled(false);
    first->SetEnabled(true);
    EXPECT_EQ(HandlersOnEveryEvent(sdk, 1), 22u);
}

TEST_F(AdManagerTest, WithoutAManagerEveryRequestFails) {
    // Dropping the host takes the manager made in SetUp with it. The reset comes first because a
    // plain assignment would construct the new host while the old one still existed.
    host.reset();
    host = std::make_unique<Engine::Host>(Engine::HostConfig{});
    ASSERT_EQ(AdManager::singleton(), nullptr);
    RequestRewarded("A", true);
    RequestInterstitial("I", true);
    // These calls have no callback to answer; they must simply return without reaching the SDK,
    // which the empty call list at the end confirms.
    AdManager::LoadInterstitial();
    AdManager::HideInterstitial();
    AdManager::LoadBanner(AdManager::BannerPosiiton::BOTTOM);
    AdManager::ShowBanner();
    AdManager::HideBanner();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].what, "FAIL");
    // Although both requests allow waiting, the refusal arrives inside the call: with no manager
    // there is nothing to wait for.
    EXPECT_TRUE(answers[0].inCall);
    EXPECT_EQ(answers[1].what, "false");
    EXPECT_TRUE(answers[1].inCall);
    EXPECT_THAT(sdk.calls, IsEmpty());
}

TEST_F(AdManagerTest, ADevelopmentBuildWithAdsOffRefusesButStillLoadsAndKeepsThePlacement) {
    SetDevBuild(true);
    AdManager::Enable(false);
    EXPECT_FALSE(AdManager::Enable());
    // Both formats are made available, so the refusals below can come from the switch alone and
    // not from a lack of ads.
    sdk.rewardedAvailable = true;
    sdk.interstitialLoaded = true;
    // The placement differs from the fixture's default "levelend", so the timer line at the end
    // can be traced to this request.
    RequestRewarded("A", true, 5.f, "flag");
    RequestInterstitial("I", true);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].what, "FAIL");
    EXPECT_TRUE(answers[0].inCall);
    EXPECT_EQ(answers[1].what, "false");
    EXPECT_TRUE(answers[1].inCall);
    EXPECT_THAT(sdk.calls, IsEmpty());
    EXPECT_THAT(analytics, IsEmpty());

    // The banner still loads; the refused ShowBanner left no wish, so it is hidden when it comes up.
    AdManager::LoadBanner(AdManager::BannerPosiiton::BOTTOM);
    AdManager::ShowBanner();
    sdk.bannerLoaded.Raise();
    sdk.bannerScreenPresented.Raise();
    EXPECT_THAT(sdk.calls, ElementsAre("LoadBanner(Standard,Bottom)", "HideBanner"));

    // The refused request's placement was stored: the next close reports it.
    AdManager::Enable(true);
    EXPECT_TRUE(AdManager::Enable());
    sdk.rewardedVideoClosed.Raise();
    EXPECT_THAT(AdAnalytics(), ::testing::Contains("game: stopTimer flag -> 0"));
}

TEST_F(AdManagerTest, OutsideADevelopmentBuildTheSwitchIsIgnored) {
    // SetUp wrote a build setting with `_dev` false. Enable with an argument sets the switch and
    // without one reads the effective state, which stays true here.
    AdManager::Enable(false);
    EXPECT_TRUE(AdManager::Enable());
    sdk.rewardedAvailable = true;
    RequestRewarded("A", false);
    EXPECT_THAT(sdk.calls, ElementsAre("ShowRewardedVideo(levelend)"));
    // Showing an ad does not answer the caller yet; no SDK event has been raised to report an
    // outcome.
    EXPECT_THAT(answers, IsEmpty());
}

TEST_F(AdManagerTest, TheSwitchSetBeforeInitAppliesToTheManagerInitCreates) {
    SetDevBuild(true);
    // The manager from SetUp has to go first, otherwise the switch would be set on an existing
    // manager and not ahead of Init.
    host.reset();
    host = std::make_unique<Engine::Host>(Engine::HostConfig{});
    AdManager::Enable(false); // what --ads-off does at start-up
    AdManager::Init();
    EXPECT_FALSE(AdManager::Enable());
    RequestRewarded("A", false);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].what, "FAIL");

    // It was for that launch only.
    host.reset();
    host = std::make_unique<Engine::Host>(Engine::HostConfig{});
    AdManager::Init();
    // The build setting still says development, so ads are on because the switch itself was reset
    // with the new host, not because it is being ignored.
    EXPECT_TRUE(AdManager::Enable());
}

TEST_F(AdManagerTest, EveryEventLeavesItsTraceLine) {
    sdk.rewardedAvailable = false;
    RequestRewarded("A", true);
    // The flag is set before the event because the waiting request is tried again when
    // availability is reported. That retry is the second "ShowRewardedVideoButtonClicked" in the
    // expected log.
    sdk.rewardedAvailable = true;
    sdk.FireRewardedAvailability(true);
    sdk.rewardedVideoOpened.Raise();
    sdk.rewardedVideoStarted.Raise();
    sdk.rewardedVideoClicked.Raise(Sdk::AdPlacementInfo{"Coins", 3, "levelend"});
    sdk.rewardedVideoEnded.Raise();
    sdk.FireRewarded("levelend", 3, "Coins");
    sdk.rewardedVideoClosed.Raise();
    // The rewarded answer is dispatched a little after the close, not inside it. Running on to 0.5
    // s puts the "DispatchRewardedVideo" line ahead of the show failure raised next; without these
    // frames the expected order would break.
    RunUntil(0.5);
    sdk.FireRewardedShowFailed(509, "No ads to show");
    sdk.interstitialReady.Raise();
    sdk.FireInterstitialLoadFailed(520, "No internet connection");
    sdk.FireInterstitialShowFailed(1036, "busy");
    sdk.interstitialShowSucceeded.Raise();
    sdk.interstitialOpened.Raise();
    sdk.interstitialClicked.Raise();
    sdk.interstitialClosed.Raise();
    sdk.bannerLoaded.Raise();
    sdk.FireBannerLoadFailed(509, "No ads to show");
    sdk.bannerClicked.Raise();
    sdk.bannerScreenPresented.Raise();
    sdk.bannerScreenDismissed.Raise();
    sdk.bannerLeftApplication.Raise();
    // ElementsAre demands the full list in this order, so an extra, missing or reworded line fails
    // the test. The fixture keeps only lines with the manager's tag and strips it.
    EXPECT_THAT(
        logs,
        ElementsAre("ShowRewardedVideoButtonClicked", "AdMediation.IsRewardedVideoAvailable() - False",
                    "I got RewardedVideoAvailabilityChangedEvent, value = True", "ShowRewardedVideoButtonClicked",
                    "I got RewardedVideoAdOpenedEvent", "I got RewardedVideoAdStartedEvent",
                    "I got RewardedVideoAdClickedEvent, name = Coins", "I got RewardedVideoAdEndedEvent",
                    "I got RewardedVideoAdRewardedEvent, amount = 3 name = Coins", "I got RewardedVideoAdClosedEvent",
                    "DispatchRewardedVideo _isRewarded: True",
                    "I got RewardedVideoAdShowFailedEvent, code :  509, description : No ads to show",
                    "I got InterstitialAdReadyEvent",
                    "I got InterstitialAdLoadFailedEvent, code: 520, description : No internet connection",
                    "I got InterstitialAdShowFailedEvent, code :  1036, description : busy",
                    "I got InterstitialAdShowSucceededEvent", "I got InterstitialAdOpenedEvent",
                    "I got InterstitialAdClickedEvent", "I got InterstitialAdClosedEvent", "I got BannerAdLoadedEvent",
                    "I got BannerAdLoadFailedEvent, code: 509, description : No ads to show",
                    "I got BannerAdClickedEvent", "I got BannerAdScreenPresentedEvent",
                    "I got BannerAdScreenDismissedEvent", "I got BannerAdLeftApplicationEvent"));
}

// Each failure is reported with the reason of its own code, even when the other
// format failed differently just before.
TEST_F(AdManagerTest, AdAnalyticsCarryTheirPlacementAndTheirOwnReason) {
    // Code 520 must be reported as Offline. The rewarded request that follows ends by its 1 s
    // time-out, which carries no SDK code and must read Unknown, not the Offline left by the
    // interstitial.
    RequestInterstitial("I", true, 5.f, "retry");
    sdk.FireInterstitialLoadFailed(520, "offline");
    RequestRewarded("A", true, 1.f, "levelend");
    RunUntil(2.0); // the rewarded time-out
    sdk.interstitialOpened.Raise();
    sdk.interstitialClicked.Raise();
    sdk.bannerClicked.Raise();
    // The interstitial request has long been answered, yet its placement "retry" is still the one
    // reported, now with the reason belonging to code 1023.
    sdk.FireInterstitialShowFailed(1023, "no ad");
    EXPECT_THAT(AdAnalytics(),
                ElementsAre("game: ad FailedShow Interstitial ironsource \"retry\" reason=Offline",
                            "game: ad FailedShow RewardedVideo ironsource \"levelend\" reason=Unknown",
                            "game: ad Show Interstitial ironsource \"retry\"",
                            "game: ad Clicked Interstitial ironsource \"retry\"",
                            "game: ad Clicked Banner ironsource \"\"",
                            "game: ad FailedShow Interstitial ironsource \"retry\" reason=InvalidRequest"));
}

TEST_F(AdManagerTest, ImpressionsOfEveryFormatReachAnalytics) {
    sdk.impressionSucceeded.Raise(Sdk::ImpressionData{"simulated", "banner", "Simulated", 0.5});
    // Both recorders write into this one list, so a size of 1 also shows that the impression goes
    // to app analytics and is not repeated to game analytics.
    ASSERT_EQ(analytics.size(), 1u);
    EXPECT_THAT(analytics[0], ::testing::StartsWith("app: ad_impression ["));
    EXPECT_THAT(analytics[0], ::testing::HasSubstr("banner"));
}

// The manager on the simulated network end to end, in the mode where the reward
// report comes after the close: the reward is still paid, once.
TEST_F(AdManagerTest, OnTheSimulatedNetworkARewardAfterTheCloseIsPaidOnce) {
    // The order matters: the old manager goes with its host, the network is installed, and then
    // Init creates a manager that works with the network in place of the recording double.
    host.reset();
    host = std::make_unique<Engine::Host>(Engine::HostConfig{});
    Sdk::AdNetworkConfig config;
    config.rewardAfterClose = true;
    config.loadLatencySeconds = 1.0;
    config.rewardedSeconds = 3.0;
    config.interstitialSeconds = 2.0;
    auto network = std::make_unique<Sdk::SimulatedAdNetwork>(config);
    Sdk::AdMediation::Install(network.get());
    AdManager::Init();

    RequestRewarded("A", true);
    AdManager::LoadBanner(AdManager::BannerPosiiton::BOTTOM);
    AdManager::ShowBanner();
    // The answer is due at about 4.1 s, so running to 5 s leaves time for a wrongly repeated
    // payment to show up in the count below.
    RunUntil(5.0);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].what, "REWARED");
    // Due at 4.1 s, give or take three frames (0.05 s). The last 0.1 s is the pause between close
    // and dispatch, which gives a reward reported after the close time to be counted.
    EXPECT_NEAR(answers[0].at, 1.0 + 3.0 + 0.1, 3.0 / 60.0); // loaded, watched, dispatched
    EXPECT_TRUE(network->banner().visible);
    EXPECT_EQ(network->banner().position, Sdk::AdBannerPosition::Bottom);

    RequestInterstitial("I", true);
    RunUntil(10.0);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].what, "true");
    // Requested at 5 s, loaded by 6 s and closed at 8 s. Unlike the rewarded sum, this one has no
    // extra 0.1 s, as an interstitial has no late reward to wait for.
    EXPECT_NEAR(answers[1].at, 5.0 + 1.0 + 2.0, 3.0 / 60.0);
}

} // namespace Kestrune::Ads::Testing
