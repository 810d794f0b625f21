/*
 * Answers availability questions from flags that the test sets, and turns each operation into a
 * text entry in one shared list. Nothing checks whether an ad is there: a show is recorded even
 * when its flag is false.
 */
#include "sdk/ads/RecordingAdMediation.h"

#include <algorithm>

namespace Kestrune::Sdk {

int RecordingAdMediation::Count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

bool RecordingAdMediation::IsRewardedVideoAvailable() {
    ++availabilityQueries;
    return rewardedAvailable;
}

void RecordingAdMediation::ShowRewardedVideo(const std::string& placement) {
    calls.push_back("ShowRewardedVideo(" + placement + ")");
    // With consumeOnShow off, one scripted ad can be shown again and again.
    if (consumeOnShow) rewardedAvailable = false;
}

bool RecordingAdMediation::IsInterstitialReady() {
    ++readinessQueries;
    return interstitialLoaded;
}

void RecordingAdMediation::LoadInterstitial() { calls.push_back("LoadInterstitial"); }

void RecordingAdMediation::ShowInterstitial(const std::string& placement) {
    calls.push_back("ShowInterstitial(" + placement + ")");
    if (consumeOnShow) interstitialLoaded = false;
}

void RecordingAdMediation::LoadBanner(AdBannerSize, AdBannerPosition position) {
    // The size parameter is ignored, so the text reads Standard for every call; only the edge
    // varies.
    calls.push_back(std::string("LoadBanner(Standard,") + (position == AdBannerPosition::Top ? "Top" : "Bottom") + ")");
}

void RecordingAdMediation::DisplayBanner() { calls.push_back("DisplayBanner"); }

void RecordingAdMediation::HideBanner() { calls.push_back("HideBanner"); }

void RecordingAdMediation::OnPause(bool paused) {
    calls.push_back(std::string("OnPause(") + (paused ? "true" : "false") + ")");
}

} // namespace Kestrune::Sdk
