#pragma once
#include "sdk/ads/IAdMediation.h"

#include <string>
#include <vector>

namespace Kestrune::Sdk {

/// A test double of the mediation SDK. It answers the availability questions with
/// what the test scripted, records every operation in order (queries are only
/// counted), and raises nothing by itself: the test raises the events it wants,
/// when it wants, through the Fire helpers or the events themselves.
class RecordingAdMediation : public IAdMediation {
public:
    // --- scripted answers ---
    bool rewardedAvailable = false;
    bool interstitialLoaded = false;
    /// A show uses the ad up, as the real SDK does: the matching flag goes false.
    bool consumeOnShow = true;

    // --- what was asked, in order: "ShowRewardedVideo(levelend)", "LoadInterstitial",
    //     "ShowInterstitial(levelend)", "LoadBanner(Standard,Bottom)", "DisplayBanner",
    //     "HideBanner", "OnPause(true)" ---
    std::vector<std::string> calls;
    int availabilityQueries = 0;
    int readinessQueries = 0;

    /// How many recorded calls equal `call` exactly.
    int Count(const std::string& call) const;
    void ClearCalls() { calls.clear(); }

    bool IsRewardedVideoAvailable() override;
    void ShowRewardedVideo(const std::string& placement) override;
    bool IsInterstitialReady() override;
    void LoadInterstitial() override;
    void ShowInterstitial(const std::string& placement) override;
    void LoadBanner(AdBannerSize size, AdBannerPosition position) override;
    void DisplayBanner() override;
    void HideBanner() override;
    void OnPause(bool paused) override;

    // --- shorthands for the events tests raise most ---
    void FireRewardedAvailability(bool available) { rewardedVideoAvailabilityChanged.Raise(available); }
    void FireRewarded(const std::string& placement, int amount = 1, const std::string& name = "Virtual Item") {
        rewardedVideoRewarded.Raise(AdPlacementInfo{name, amount, placement});
    }
    void FireRewardedShowFailed(int code, const std::string& description = "failed") {
        rewardedVideoShowFailed.Raise(AdError{code, description});
    }
    void FireInterstitialLoadFailed(int code, const std::string& description = "failed") {
        interstitialLoadFailed.Raise(AdError{code, description});
    }
    void FireInterstitialShowFailed(int code, const std::string& description = "failed") {
        interstitialShowFailed.Raise(AdError{code, description});
    }
    void FireBannerLoadFailed(int code, const std::string& description = "failed") {
        bannerLoadFailed.Raise(AdError{code, description});
    }
};

} // namespace Kestrune::Sdk
