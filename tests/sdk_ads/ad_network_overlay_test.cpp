/*
 * Checks the overlay that draws an ad network's ads, using scripted taps and keys and reading
 * pixels back. A test asks the network for an ad, lets frames run, sends input through the host's
 * frames and compares the events that were reported. Take hands over the events gathered so far,
 * so a bare Take() drops those of the setup before the step being checked. Times matter: the same
 * input has different results during a countdown and after it.
 */
#include "NetworkFixture.h"

#include "engine/platform/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "sdk/ads/AdNetworkOverlay.h"

#include <gmock/gmock.h>

#include <cmath>

using ::testing::ElementsAre;

namespace Kestrune::Sdk::Testing {

// The overlay on a headless render system, driven as a person would: taps on the
// screen, and the picture read back.
class OverlayTest : public NetworkTest {
protected:
    // The overlay is built from references to the network and the render system, so both must
    // exist first, and the base class must have made the host that render is added to.
    void SetUp() override {
        NetworkTest::SetUp();
        render = std::make_unique<Engine::RenderSystem>(Engine::RenderConfig{});
        host->AddSystem(render.get());
        Start(Quick());
        overlay = std::make_unique<AdNetworkOverlay>(*net, *render, true);
        RunFor(1.1); // the first rewarded video is there
        Take();
    }
    // Goes in the reverse order of SetUp: the overlay before the network and renderer it was
    // given, and render out of the host before it is freed, since the host was handed a bare
    // pointer. Scripted input is global and would otherwise reach the next test.
    void TearDown() override {
        overlay.reset();
        net.reset();
        host->RemoveSystem(render.get());
        render.reset();
        Engine::Input::Reset();
        NetworkTest::TearDown();
    }

    int W() const { return render->renderer().width(); }
    int H() const { return render->renderer().height(); }

    /// A press and a release at a screen point, on the next two frames.
    void Tap(const Engine::Rect& r) {
        const Engine::Vector2 p = r.center();
        Engine::Input::ScriptPress(Engine::Time::frameCount(), p);
        Engine::Input::ScriptRelease(Engine::Time::frameCount() + 1, p);
        host->RunFrame();
        host->RunFrame();
    }

    /// The screen pixel at (x, y) counted from the top left, as 0..255 channels.
    std::array<int, 3> Pixel(int x, int yFromTop) {
        std::vector<Engine::Color> out;
        // ReadPixels counts rows from the bottom: with a height of 100, the row 2 from the top is
        // 100 - 1 - 2 = 97.
        render->renderer().ReadPixels(nullptr, Engine::RectInt{x, H() - 1 - yFromTop, 1, 1}, out);
        // No real channel is negative, so a failed read matches no expected colour.
        if (out.empty()) return {-1, -1, -1};
        return {static_cast<int>(std::lround(out[0].r * 255)), static_cast<int>(std::lround(out[0].g * 255)),
                static_cast<int>(std::lround(out[0].b * 255))};
    }

    std::unique_ptr<Engine::RenderSystem> render;
    std::unique_ptr<AdNetworkOverlay> overlay;
};

TEST_F(OverlayTest, TheFullScreenAdBlocksInputAndClosesOnlyFromItsControlAfterTheCountdown) {
    EXPECT_FALSE(render->InputBlocked());
    net->ShowRewardedVideo("levelend");
    RunFor(0.1);
    EXPECT_TRUE(render->InputBlocked());
    EXPECT_TRUE(Engine::UI::IsPointerOverUI()) << "the game sees the pointer as taken";
    EXPECT_THAT(Pixel(5, H() / 2), ElementsAre(0x10, 0x15, 0x22)) << "the ad covers the screen";

    // A tap this early must do nothing; if it closed the ad, the check for showing after ten
    // seconds would fail.
    Tap(AdNetworkOverlay::CloseRect(W(), H())); // no close control yet
    RunFor(10.0);
    EXPECT_TRUE(net->fullScreen().closable);
    EXPECT_TRUE(net->fullScreen().showing) << "in a window it waits for the person";
    Take();

    Tap(AdNetworkOverlay::CloseRect(W(), H()));
    RunFor(0.05);
    EXPECT_THAT(Take(), ElementsAre("rewardedClosed"));
    EXPECT_FALSE(render->InputBlocked());
}

TEST_F(OverlayTest, SkippingARewardedVideoClosesItWithoutTheReward) {
    net->ShowRewardedVideo("levelend");
    RunFor(2.0);
    Take();
    Tap(AdNetworkOverlay::SkipRect(W(), H()));
    RunFor(20.0);
    const auto events = Take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "rewardedClosed"), 1);
    // The bracket tells the reward event from "rewardedClosed", which must be there. The 20
    // seconds above go well past the countdown, so a late reward would show.
    for (const auto& e : events) EXPECT_FALSE(e.starts_with("rewarded(")) << e;
}

TEST_F(OverlayTest, TheBannerSitsAtItsEdgeAndTakesTaps) {
    net->LoadBanner(AdBannerSize::Standard, AdBannerPosition::Bottom);
    RunFor(1.1);
    Take();
    const Engine::Rect banner = AdNetworkOverlay::BannerRect(W(), H(), AdBannerPosition::Bottom);
    EXPECT_THAT(Pixel(W() / 2, H() - 2), ElementsAre(0x1E, 0x6F, 0x5C));
    EXPECT_THAT(Pixel(W() / 2, 2), ::testing::Not(ElementsAre(0x1E, 0x6F, 0x5C)));
    EXPECT_FALSE(render->InputBlocked());
    Tap(banner);
    RunFor(0.05);
    EXPECT_THAT(Take(), ElementsAre("bannerClicked", "bannerLeftApplication"));
}

// The keys, as the review prompt has them: Escape leaves once the ad may be left,
// Tab moves the focus, Return presses it (unfocused, only the close control).
TEST_F(OverlayTest, TheKeysLeaveOrClickTheFullScreenAdAsItsControlsDo) {
    using Engine::KeyCode;
    struct Case {
        const char* what;
        bool rewarded;
        double watch; ///< seconds of the ad before the keys
        std::vector<KeyCode> keys;
        std::vector<std::string> events; ///< what follows the keys
        bool stillShowing;
    };
    // At 2 seconds both kinds of ad are still counting down; 11 seconds for a rewarded video and 6
    // for an interstitial are past it.
    const std::vector<Case> cases = {
        {"Return during a countdown does nothing", true, 2.0, {KeyCode::Return}, {}, true},
        {"Escape skips a rewarded countdown", true, 2.0, {KeyCode::Escape}, {"rewardedClosed"}, false},
        {"Tab, Return skips it too", true, 2.0, {KeyCode::Tab, KeyCode::Return}, {"rewardedClosed"}, false},
        {"Tab twice, Return: learn more",
         true,
         2.0,
         {KeyCode::Tab, KeyCode::Tab, KeyCode::Return},
         {"rewardedClicked(levelend)"},
         true},
        {"Return after the countdown closes", true, 11.0, {KeyCode::Return}, {"rewardedClosed"}, false},
        {"an interstitial's countdown has no way out", false, 2.0, {KeyCode::Escape, KeyCode::Return}, {}, true},
        {"Escape closes an interstitial after it", false, 6.0, {KeyCode::Escape}, {"interstitialClosed"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.rewarded) {
            net->ShowRewardedVideo("levelend");
        } else {
            net->LoadInterstitial();
            RunFor(1.1);
            net->ShowInterstitial("retry");
        }
        RunFor(c.watch);
        Take();
        for (KeyCode key : c.keys) {
            // Each key gets two frames of its own, so a following key meets the focus that this
            // one left.
            Engine::Input::ScriptKey(Engine::Time::frameCount(), key);
            host->RunFrame();
            host->RunFrame();
        }
        RunFor(0.05);
        EXPECT_EQ(Take(), c.events);
        EXPECT_EQ(net->fullScreen().showing, c.stillShowing);
        if (net->fullScreen().showing) {
            // Rows share one network, so an ad left open is run past its countdown and closed
            // before the next row shows its own.
            RunFor(12.0);
            net->CloseFullScreen();
        }
        RunFor(1.1); // the next rewarded video loads
        Take();
    }
}

} // namespace Kestrune::Sdk::Testing
