#pragma once
#include "sdk/ads/AdEvent.h"
#include "sdk/ads/AdTypes.h"
#include "sdk/analytics/ImpressionData.h"

#include <string>

namespace Kestrune::Sdk {

/// The ad-mediation SDK as the app sees it: three formats, their events and the
/// operations on them. Every event is raised on the main thread, between frames;
/// operations may be called from any main-thread code, including event handlers,
/// and never raise an event synchronously (its result arrives at a later frame).
class IAdMediation {
public:
    virtual ~IAdMediation() = default;

    // --- rewarded video ---
    AdEvent<> rewardedVideoOpened;
    AdEvent<> rewardedVideoClosed;
    /// Rewarded videos load by themselves; this reports when one becomes available or stops being.
    AdEvent<bool> rewardedVideoAvailabilityChanged;
    AdEvent<> rewardedVideoStarted;
    AdEvent<> rewardedVideoEnded;
    /// The user earned the reward. May come before or after the close report.
    AdEvent<AdPlacementInfo> rewardedVideoRewarded;
    AdEvent<AdError> rewardedVideoShowFailed;
    AdEvent<AdPlacementInfo> rewardedVideoClicked;

    // --- interstitial ---
    AdEvent<> interstitialReady;
    AdEvent<AdError> interstitialLoadFailed;
    AdEvent<> interstitialShowSucceeded;
    AdEvent<AdError> interstitialShowFailed;
    AdEvent<> interstitialClicked;
    AdEvent<> interstitialOpened;
    AdEvent<> interstitialClosed;

    // --- banner ---
    AdEvent<> bannerLoaded;
    AdEvent<AdError> bannerLoadFailed;
    AdEvent<> bannerClicked;
    /// The banner came on screen.
    AdEvent<> bannerScreenPresented;
    /// The banner left the screen.
    AdEvent<> bannerScreenDismissed;
    AdEvent<> bannerLeftApplication;

    // --- every format ---
    /// One paid impression, after each show of any format.
    AdEvent<ImpressionData> impressionSucceeded;

    virtual bool IsRewardedVideoAvailable() = 0;
    /// Shows the available rewarded video; failures come as rewardedVideoShowFailed.
    virtual void ShowRewardedVideo(const std::string& placement) = 0;

    virtual bool IsInterstitialReady() = 0;
    /// Asks for one interstitial; the answer is interstitialReady or interstitialLoadFailed.
    virtual void LoadInterstitial() = 0;
    /// Shows the loaded interstitial, once; failures come as interstitialShowFailed.
    virtual void ShowInterstitial(const std::string& placement) = 0;

    /// Loads a banner; when it arrives it goes on screen by itself.
    virtual void LoadBanner(AdBannerSize size, AdBannerPosition position) = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;

    /// The app went to the background (true) or came back (false).
    virtual void OnPause(bool paused) = 0;
};

} // namespace Kestrune::Sdk
