#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "sdk/ads/AdTypes.h"
#include "sdk/analytics/ImpressionData.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Kestrune::Sdk {
class IAdMediation;
}

namespace Kestrune::Ads {

/// The one gateway between the game and the ad-mediation SDK. It listens to every
/// SDK event and turns each format's asynchronous flow into one request with one
/// answer: a rewarded request is answered with one Code, an interstitial request
/// with one bool (shown and closed, or not). It reports ad analytics on the way and
/// stamps User::LastAdTime at every full-screen close.
///
/// Everything runs on the main thread. A callback may run inside the call that
/// made the request (refusals, a superseded interstitial) or later, inside an SDK
/// event or a delayed call. The SDK is the one in Sdk::AdMediation when the manager
/// is created (tests install a double there first).
class AdManager : public Engine::Behaviour {
public:
    /// The answer to a rewarded request. The spellings are the framework's own.
    enum class Code : std::int32_t {
        NONE = 0,      ///< never delivered
        REWARED = 1,   ///< the video closed and the reward had been reported
        SUCCESS = 2,   ///< the video closed without a reward report
        FAIL = 3,      ///< ads switched off (development build) or no manager
        CANCEL = 4,    ///< never delivered
        LOAD_FAIL = 5, ///< no video and no waiting, or the SDK failed to show
        TIME_OUT = 6,  ///< waited, and no video came within the time-out
    };
    enum class BannerPosiiton : std::int32_t { TOP = 0, BOTTOM = 1 };

    using RewardedCallback = std::function<void(Code)>;
    using InterstitialCallback = std::function<void(bool)>;

    /// Creates the manager once, on an object "AdManager" that survives scene loads.
    static void Init();
    /// The live manager, or null before Init (or after its host is gone).
    static AdManager* singleton();

    /// True in every non-development build; in a development build the switch.
    static bool Enable();
    /// Sets the switch (it only matters in a development build). Before Init the
    /// value is kept for the manager that Init creates, so a command-line flag can
    /// set it at start-up.
    static void Enable(bool value);

    /// Asks for a rewarded video. Exactly one Code reaches `callback` (which may be
    /// empty) unless a later request replaces this one first.
    static void ShowRewardedVideo(RewardedCallback callback, const std::string& placement, bool waitUntilLoaded,
                                  float timeOut);

    /// Asks the SDK for an interstitial unless a load is already in flight.
    static void LoadInterstitial();
    /// Asks for an interstitial. `callback` (may be empty) gets true once one was
    /// shown and closed, false when none was shown; a later request answers an
    /// earlier pending one with false before it takes over.
    static void ShowInterstitial(InterstitialCallback callback, const std::string& interstitialPlacement,
                                 bool waitUntilLoaded, float timeOut);
    /// Withdraws the pending interstitial request; its callback is never called.
    static void HideInterstitial();

    static void LoadBanner(BannerPosiiton position);
    static void ShowBanner();
    static void HideBanner();

    void Awake() override;
    void OnEnable() override;
    void OnApplicationPause(bool paused) override;

private:
    // --- rewarded video ---
    void ShowRewardedVideoRequest(RewardedCallback callback, const std::string& placement, bool waitUntilLoaded,
                                  float timeOut);
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool canShowAd);
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdRewardedEvent(const Sdk::AdPlacementInfo& ssp);
    void RewardedVideoAdShowFailedEvent(const Sdk::AdError& error);
    void RewardedVideoAdClickedEvent(const Sdk::AdPlacementInfo& ssp);
    void CancelRewardedVideo();
    void DispatchRewardedVideo();
    void onApplicationPause(bool pauseStatus);
    void AnswerRewarded(Code code);

    // --- interstitial ---
    void ShowInterstitialRequest(std::optional<InterstitialCallback> callback, const std::string& placement,
                                 bool waitUntilLoaded, float timeOut);
    void LoadInterstitialRequest();
    void InterstitialAdReadyEvent();
    void InterstitialAdLoadFailedEvent(const Sdk::AdError& error);
    void InterstitialAdShowSucceededEvent();
    void InterstitialAdShowFailedEvent(const Sdk::AdError& error);
    void InterstitialAdClickedEvent();
    void InterstitialAdOpenedEvent();
    void InterstitialAdClosedEvent();
    void CancelInterstitial();
    void DispatchInterstitial(bool isShowed);

    // --- banner ---
    void LoadBannerRequest(BannerPosiiton position);
    void ShowBannerRequest();
    void HideBannerRequest();
    void BannerAdLoadedEvent();
    void BannerAdLoadFailedEvent(const Sdk::AdError& error);
    void BannerAdClickedEvent();
    void BannerAdScreenPresentedEvent();
    void BannerAdScreenDismissedEvent();
    void BannerAdLeftApplicationEvent();

    void ImpressionSuccessEvent(const Sdk::ImpressionData& impressionData);

    /// Subscribes one handler to each SDK event, once for the manager's life.
    void Wire();
    bool AdsOff() const;

    static Engine::Ref<AdManager>& singletonRef();
    static bool& pendingEnable();

    bool _enable = true;
    /// The stored callback of the latest rewarded request. Engaged while one is
    /// stored, even an empty one, so an empty callback changes state like any other.
    std::optional<RewardedCallback> _rewardedVideoCallback;
    bool _rewardedVideoShow = false;
    bool _isRewarded = false;
    std::string _rewardedPlacement;
    std::string _interstitialPlacement;
    bool _interstitialTryLoad = false;
    bool _interstitialLoaded = false;
    bool _interstitialShow = false;
    bool _interstitialDisplayed = false;
    /// Real seconds since start-up of the last ready report (0: none yet).
    double _interstitialLoadedTime = 0.0;
    std::optional<InterstitialCallback> _interstitialCallback;
    bool _bannerLoaded = false;
    bool _bannerShow = false;
    bool _bannerDisplayed = false;
    BannerPosiiton _bannerPosition = BannerPosiiton::TOP;

    Sdk::IAdMediation* _sdk = nullptr;
    bool _wired = false;
    /// The stored rewarded callback has had its one answer.
    bool _rewardedAnswered = false;
    /// Counts rewarded requests, so an answer can tell whether its callback started a new one.
    std::uint64_t _rewardedRequest = 0;
    std::uint64_t _interstitialRequest = 0;
};

} // namespace Kestrune::Ads
