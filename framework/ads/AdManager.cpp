#include "framework/ads/AdManager.h"

#include "engine/platform/HostContext.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Log.h"
#include "framework/buildtools/BuildSetting.h"
#include "framework/core/Analytics.h"
#include "framework/core/GameEvents.h"
#include "framework/core/User.h"
#include "sdk/ads/AdMediation.h"
#include "sdk/ads/AdNetworkConfig.h"
#include "sdk/ads/IAdMediation.h"
#include "sdk/ads/SimulatedAdNetwork.h"

#include <string>
#include <string_view>
#include <utility>

namespace Kestrune::Ads {

namespace {

using Core::Analytics;

constexpr std::string_view kTag = "[AdManager] ";
constexpr const char* kCancelRewardedVideo = "CancelRewardedVideo";
constexpr const char* kDispatchRewardedVideo = "DispatchRewardedVideo";
constexpr const char* kCancelInterstitial = "CancelInterstitial";
/// A load that has not answered after this long is taken as lost, so a waiting
/// request asks for a new one instead of waiting on it forever.
constexpr double kStaleLoadSeconds = 300.0;

void Trace(std::string_view text) {
    std::string line(kTag);
    line += text;
    Engine::Log::Info(line);
}

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

/// The retry flow paces interstitials from the last full-screen close.
void StampLastAdTime() { Core::User::LastAdTime = Engine::DateTime::Now(); }

/// Subscribes a member handler that runs only while the manager lives: the SDK
/// keeps its handlers forever, and in tests the manager goes with each host.
template <class Handler, class... Args>
void Subscribe(Sdk::AdEvent<Args...>& event, const Engine::Ref<AdManager>& self, Handler handler) {
    event += [self, handler](Args... args) {
        if (AdManager* m = self.get()) (m->*handler)(args...);
    };
}

} // namespace

// ---- creation and wiring ----

namespace {
// The manager is an object of one host's world; the switch set before it exists
// waits in the environment.
struct Slot {
    Engine::Ref<AdManager> ref;
};
struct PendingEnable {
    bool value = true;
};
constinit Engine::ContextLocal<Slot> gSlot;
constinit Engine::ContextLocal<PendingEnable, Engine::ContextScope::Environment> gPendingEnable;
} // namespace

Engine::Ref<AdManager>& AdManager::singletonRef() { return gSlot.Get().ref; }

bool& AdManager::pendingEnable() { return gPendingEnable.Get().value; }

AdManager* AdManager::singleton() { return singletonRef().get(); }

void AdManager::Init() {
    if (singleton()) return;
    Engine::GameObject* object = Engine::CreateGameObject("AdManager");
    AdManager* manager = object->AddComponent<AdManager>();
    singletonRef() = manager;
    object->DontDestroyOnLoad();
    manager->_enable = pendingEnable();
    pendingEnable() = true;
}

void AdManager::Awake() {
    AdManager* current = singleton();
    if (current && current != this) Engine::Destroy(gameObject());
}

void AdManager::OnEnable() {
    if (!IsAlive()) return;
    AdManager* current = singleton();
    if (current && current != this) return;
    Wire();
}

void AdManager::Wire() {
    // The component is never disabled on purpose; should it be, coming back must
    // not subscribe a second handler to every event.
    if (_wired) return;
    _wired = true;
    _sdk = &Sdk::AdMediation::Current();
    Sdk::IAdMediation& sdk = *_sdk;
    const Engine::Ref<AdManager> self(this);
    Subscribe(sdk.rewardedVideoOpened, self, &AdManager::RewardedVideoAdOpenedEvent);
    Subscribe(sdk.rewardedVideoClosed, self, &AdManager::RewardedVideoAdClosedEvent);
    Subscribe(sdk.rewardedVideoAvailabilityChanged, self, &AdManager::RewardedVideoAvailabilityChangedEvent);
    Subscribe(sdk.rewardedVideoStarted, self, &AdManager::RewardedVideoAdStartedEvent);
    Subscribe(sdk.rewardedVideoEnded, self, &AdManager::RewardedVideoAdEndedEvent);
    Subscribe(sdk.rewardedVideoRewarded, self, &AdManager::RewardedVideoAdRewardedEvent);
    Subscribe(sdk.rewardedVideoShowFailed, self, &AdManager::RewardedVideoAdShowFailedEvent);
    Subscribe(sdk.rewardedVideoClicked, self, &AdManager::RewardedVideoAdClickedEvent);
    Subscribe(sdk.interstitialReady, self, &AdManager::InterstitialAdReadyEvent);
    Subscribe(sdk.interstitialLoadFailed, self, &AdManager::InterstitialAdLoadFailedEvent);
    Subscribe(sdk.interstitialShowSucceeded, self, &AdManager::InterstitialAdShowSucceededEvent);
    Subscribe(sdk.interstitialShowFailed, self, &AdManager::InterstitialAdShowFailedEvent);
    Subscribe(sdk.interstitialClicked, self, &AdManager::InterstitialAdClickedEvent);
    Subscribe(sdk.interstitialOpened, self, &AdManager::InterstitialAdOpenedEvent);
    Subscribe(sdk.interstitialClosed, self, &AdManager::InterstitialAdClosedEvent);
    Subscribe(sdk.bannerLoaded, self, &AdManager::BannerAdLoadedEvent);
    Subscribe(sdk.bannerLoadFailed, self, &AdManager::BannerAdLoadFailedEvent);
    Subscribe(sdk.bannerClicked, self, &AdManager::BannerAdClickedEvent);
    Subscribe(sdk.bannerScreenPresented, self, &AdManager::BannerAdScreenPresentedEvent);
    Subscribe(sdk.bannerScreenDismissed, self, &AdManager::BannerAdScreenDismissedEvent);
    Subscribe(sdk.bannerLeftApplication, self, &AdManager::BannerAdLeftApplicationEvent);
    Subscribe(sdk.impressionSucceeded, self, &AdManager::ImpressionSuccessEvent);
    // The game has declared its placements by now (before the first scene).
    if (auto* simulated = dynamic_cast<Sdk::SimulatedAdNetwork*>(_sdk))
        for (const auto& [placement, cap] : simulated->config().placementCaps)
            Core::GameEvents::CheckUsedPlacement(placement, Sdk::AdNetworkConfig::PackagedFile() +
                                                                ", key \"placementCaps." + placement + "\"");
}

// ---- the development-build switch ----

bool AdManager::Enable() {
    if (!BuildTools::BuildSetting::IS_DEV()) return true;
    if (AdManager* m = singleton()) return m->_enable;
    return pendingEnable();
}

void AdManager::Enable(bool value) {
    if (AdManager* m = singleton()) {
        m->_enable = value;
        return;
    }
    pendingEnable() = value;
    Trace(std::string("Ads switch set to ") + TrueFalse(value) + " before the manager exists; Init applies it");
}

bool AdManager::AdsOff() const { return BuildTools::BuildSetting::IS_DEV() && !_enable; }

// ---- rewarded video ----

void AdManager::ShowRewardedVideo(RewardedCallback callback, const std::string& placement, bool waitUntilLoaded,
                                  float timeOut) {
    Core::GameEvents::CheckUsedPlacement(placement, "AdManager::ShowRewardedVideo");
    AdManager* m = singleton();
    if (m) m->_rewardedPlacement = placement;
    if (!m || m->AdsOff()) {
        if (callback) callback(Code::FAIL);
        return;
    }
    m->ShowRewardedVideoRequest(std::move(callback), placement, waitUntilLoaded, timeOut);
}

void AdManager::ShowRewardedVideoRequest(RewardedCallback callback, const std::string& placement, bool waitUntilLoaded,
                                         float timeOut) {
    _rewardedVideoShow = true;
    _isRewarded = false;
    CancelInvoke(kCancelRewardedVideo);
    _rewardedVideoCallback = std::move(callback); // an earlier request's callback is never answered
    _rewardedAnswered = false;
    ++_rewardedRequest;
    Trace("ShowRewardedVideoButtonClicked");

    if (_sdk->IsRewardedVideoAvailable()) {
        Analytics::HandleRewardedAdOpening(placement);
        _sdk->ShowRewardedVideo(placement);
        return;
    }
    Trace("AdMediation.IsRewardedVideoAvailable() - False");
    if (waitUntilLoaded) {
        Invoke(kCancelRewardedVideo, timeOut, [this] { CancelRewardedVideo(); });
        return;
    }
    _rewardedVideoShow = false;
    AnswerRewarded(Code::LOAD_FAIL); // the callback stays stored until the next request
}

void AdManager::AnswerRewarded(Code code) {
    // One answer per request: a stray close after a show failure, say, must not
    // reach the same callback a second time.
    if (_rewardedAnswered || !_rewardedVideoCallback) return;
    _rewardedAnswered = true;
    RewardedCallback callback = *_rewardedVideoCallback; // a copy: the callback may replace the stored one
    if (callback) callback(code);
}

void AdManager::RewardedVideoAvailabilityChangedEvent(bool canShowAd) {
    Trace(std::string("I got RewardedVideoAvailabilityChangedEvent, value = ") + TrueFalse(canShowAd));
    // Only a request still waiting for a video is continued. Once its video is on
    // screen or closing, showing again would clear the reward the user just earned.
    if (!canShowAd || !_rewardedVideoShow || !IsInvoking(kCancelRewardedVideo)) return;
    if (AdsOff()) {
        // Switched off during the wait: the refusal is this request's one answer, so
        // its time-out goes, as with every other answer.
        CancelInvoke(kCancelRewardedVideo);
        _rewardedVideoShow = false;
        AnswerRewarded(Code::FAIL);
        return;
    }
    ShowRewardedVideo(_rewardedVideoCallback.value_or(RewardedCallback{}), _rewardedPlacement, false, 5.f);
}

void AdManager::RewardedVideoAdRewardedEvent(const Sdk::AdPlacementInfo& ssp) {
    Trace("I got RewardedVideoAdRewardedEvent, amount = " + std::to_string(ssp.rewardAmount) +
          " name = " + ssp.rewardName);
    _isRewarded = true;
}

void AdManager::RewardedVideoAdClosedEvent() {
    Trace("I got RewardedVideoAdClosedEvent");
    Analytics::HandleRewardedAdClosed(_rewardedPlacement);
    CancelInvoke(kCancelRewardedVideo);
    // Networks may report the reward just after the close; the short delay lets it count.
    Invoke(kDispatchRewardedVideo, 0.1f, [this] { DispatchRewardedVideo(); });
    StampLastAdTime();
}

void AdManager::DispatchRewardedVideo() {
    Trace(std::string("DispatchRewardedVideo _isRewarded: ") + TrueFalse(_isRewarded));
    CancelInvoke(kCancelRewardedVideo);
    // Only a reward that answers a live request is reported: after a show failure
    // (answered LOAD_FAIL) a stray reward and close pay nothing out.
    const bool live = _rewardedVideoShow && !_rewardedAnswered && _rewardedVideoCallback.has_value();
    if (_isRewarded && live) Analytics::HandleUserEarnedReward(_rewardedPlacement);
    const std::uint64_t request = _rewardedRequest;
    AnswerRewarded(_isRewarded ? Code::REWARED : Code::SUCCESS);
    if (request != _rewardedRequest) return; // the callback asked for the next video: that request stands
    _rewardedVideoShow = false;
    _isRewarded = false;
    _rewardedVideoCallback.reset();
}

void AdManager::RewardedVideoAdShowFailedEvent(const Sdk::AdError& error) {
    Analytics::HandleRewardedAdFailedToLoad(error.code);
    Analytics::HandleRewardedAdFailedToShow(_rewardedPlacement);
    Trace("I got RewardedVideoAdShowFailedEvent, code :  " + std::to_string(error.code) +
          ", description : " + error.description);
    const std::uint64_t request = _rewardedRequest;
    AnswerRewarded(Code::LOAD_FAIL);
    if (request == _rewardedRequest) _rewardedVideoShow = false;
}

void AdManager::CancelRewardedVideo() {
    Analytics::HandleRewardedAdFailedToLoad(-1);
    Analytics::HandleRewardedAdFailedToShow(_rewardedPlacement);
    _rewardedVideoShow = false;
    const std::uint64_t request = _rewardedRequest;
    AnswerRewarded(Code::TIME_OUT);
    if (request == _rewardedRequest) _rewardedVideoCallback.reset();
}

void AdManager::RewardedVideoAdOpenedEvent() { Trace("I got RewardedVideoAdOpenedEvent"); }
void AdManager::RewardedVideoAdStartedEvent() { Trace("I got RewardedVideoAdStartedEvent"); }
void AdManager::RewardedVideoAdEndedEvent() { Trace("I got RewardedVideoAdEndedEvent"); }
void AdManager::RewardedVideoAdClickedEvent(const Sdk::AdPlacementInfo& ssp) {
    Trace("I got RewardedVideoAdClickedEvent, name = " + ssp.rewardName);
}

void AdManager::OnApplicationPause(bool paused) { onApplicationPause(paused); }

void AdManager::onApplicationPause(bool pauseStatus) {
    _sdk->OnPause(pauseStatus);
    if (_rewardedVideoCallback) Analytics::onApplicationPause(pauseStatus, _rewardedPlacement);
}

// ---- interstitial ----

void AdManager::LoadInterstitial() {
    if (AdManager* m = singleton()) m->LoadInterstitialRequest();
}

void AdManager::LoadInterstitialRequest() {
    const bool inFlight = _interstitialTryLoad;
    _interstitialTryLoad = true; // first, so an SDK that answers at once clears it again
    if (!inFlight) _sdk->LoadInterstitial();
}

void AdManager::ShowInterstitial(InterstitialCallback callback, const std::string& interstitialPlacement,
                                 bool waitUntilLoaded, float timeOut) {
    Core::GameEvents::CheckUsedPlacement(interstitialPlacement, "AdManager::ShowInterstitial");
    AdManager* m = singleton();
    if (m) m->_interstitialPlacement = interstitialPlacement;
    if (!m || m->AdsOff()) {
        if (callback) callback(false);
        return;
    }
    m->ShowInterstitialRequest(std::move(callback), interstitialPlacement, waitUntilLoaded, timeOut);
}

void AdManager::ShowInterstitialRequest(std::optional<InterstitialCallback> callback, const std::string& placement,
                                        bool waitUntilLoaded, float timeOut) {
    CancelInvoke(kCancelInterstitial);
    // A pending request is superseded and answered false. A loop, because that
    // answer may itself make a request, which is superseded in turn.
    while (_interstitialCallback) {
        InterstitialCallback earlier = std::move(*_interstitialCallback);
        _interstitialCallback.reset();
        if (earlier) earlier(false);
    }
    _interstitialShow = true;
    _interstitialCallback = std::move(callback);
    ++_interstitialRequest;

    if (_sdk->IsInterstitialReady()) {
        _sdk->ShowInterstitial(placement);
        return;
    }
    if (waitUntilLoaded) {
        if (Engine::Time::realtimeSinceStartup() - _interstitialLoadedTime > kStaleLoadSeconds)
            _interstitialTryLoad = false;
        // Every waiting request has its time-out, also one that joins a recent load
        // in flight (which is not asked again): an SDK that never answers must not
        // leave the caller waiting, nor a ready report much later put up an ad for
        // a request long gone.
        Invoke(kCancelInterstitial, timeOut, [this] { CancelInterstitial(); });
        LoadInterstitialRequest();
        return;
    }
    // Not ready and not waiting: answered at once, and nothing is left pending, so
    // a load that completes later cannot put an interstitial up unasked.
    std::optional<InterstitialCallback> answer = std::move(_interstitialCallback);
    _interstitialCallback.reset();
    _interstitialShow = false;
    if (answer && *answer) (*answer)(false);
}

void AdManager::HideInterstitial() {
    AdManager* m = singleton();
    if (!m) return;
    m->_interstitialShow = false;
    m->_interstitialCallback.reset();
}

void AdManager::InterstitialAdReadyEvent() {
    Trace("I got InterstitialAdReadyEvent");
    _interstitialTryLoad = false;
    _interstitialLoaded = true;
    _interstitialLoadedTime = Engine::Time::realtimeSinceStartup();
    if (!_interstitialShow) return; // kept loaded for the next request

    // The pending request goes on with its own callback, which is taken out first
    // so that it is not answered as superseded.
    std::optional<InterstitialCallback> pending = std::move(_interstitialCallback);
    _interstitialCallback.reset();
    if (AdsOff()) {
        _interstitialShow = false;
        if (pending && *pending) (*pending)(false);
        return;
    }
    ShowInterstitialRequest(std::move(pending), _interstitialPlacement, false, 5.f);
}

void AdManager::InterstitialAdLoadFailedEvent(const Sdk::AdError& error) {
    Trace("I got InterstitialAdLoadFailedEvent, code: " + std::to_string(error.code) +
          ", description : " + error.description);
    Analytics::HandleInterstitialFailedToLoad(error.code);
    Analytics::HandleInterstitialFailedToShow(_interstitialPlacement);
    _interstitialTryLoad = false;
    _interstitialLoaded = false;
    if (_interstitialShow) DispatchInterstitial(false);
}

void AdManager::InterstitialAdShowFailedEvent(const Sdk::AdError& error) {
    Trace("I got InterstitialAdShowFailedEvent, code :  " + std::to_string(error.code) +
          ", description : " + error.description);
    Analytics::HandleInterstitialFailedToLoad(error.code);
    Analytics::HandleInterstitialFailedToShow(_interstitialPlacement);
    _interstitialLoaded = false;
    _interstitialDisplayed = false;
    if (_interstitialShow) DispatchInterstitial(false);
}

void AdManager::InterstitialAdShowSucceededEvent() {
    Trace("I got InterstitialAdShowSucceededEvent");
    _interstitialDisplayed = true;
}

void AdManager::InterstitialAdOpenedEvent() {
    _interstitialDisplayed = true;
    Analytics::HandleInterstitialOpened(_interstitialPlacement);
    Trace("I got InterstitialAdOpenedEvent");
}

void AdManager::InterstitialAdClickedEvent() {
    Trace("I got InterstitialAdClickedEvent");
    Analytics::HandleInterstitialLeftApplication(_interstitialPlacement);
}

void AdManager::InterstitialAdClosedEvent() {
    Trace("I got InterstitialAdClosedEvent");
    DispatchInterstitial(true);
    LoadInterstitialRequest(); // the ready report cleared the load mark, so this asks for the next one
    StampLastAdTime();
}

void AdManager::DispatchInterstitial(bool isShowed) {
    CancelInvoke(kCancelInterstitial);
    const std::uint64_t request = _interstitialRequest;
    std::optional<InterstitialCallback> callback = std::move(_interstitialCallback);
    _interstitialCallback.reset();
    if (callback && *callback) (*callback)(isShowed);
    _interstitialDisplayed = false;
    _interstitialLoaded = false;
    if (request == _interstitialRequest) _interstitialShow = false; // else the callback made a new request
}

void AdManager::CancelInterstitial() {
    _interstitialTryLoad = false;
    _interstitialShow = false;
    std::optional<InterstitialCallback> callback = std::move(_interstitialCallback);
    _interstitialCallback.reset();
    if (callback && *callback) (*callback)(false);
}

// ---- banner ----

void AdManager::LoadBanner(BannerPosiiton position) {
    if (AdManager* m = singleton()) m->LoadBannerRequest(position);
}

void AdManager::LoadBannerRequest(BannerPosiiton position) {
    _bannerPosition = position;
    _sdk->LoadBanner(Sdk::AdBannerSize::Standard,
                     position == BannerPosiiton::TOP ? Sdk::AdBannerPosition::Top : Sdk::AdBannerPosition::Bottom);
}

void AdManager::ShowBanner() {
    if (AdManager* m = singleton()) m->ShowBannerRequest();
}

void AdManager::ShowBannerRequest() {
    if (AdsOff()) return;
    _bannerShow = true;
    if (!_bannerLoaded) return; // the wish is kept; the SDK puts the banner up when it arrives
    if (_bannerDisplayed)
        LoadBannerRequest(_bannerPosition);
    else
        _sdk->DisplayBanner();
}

void AdManager::HideBanner() {
    if (AdManager* m = singleton()) m->HideBannerRequest();
}

void AdManager::HideBannerRequest() {
    _bannerShow = false;
    if (_bannerDisplayed) _sdk->HideBanner();
}

void AdManager::BannerAdLoadedEvent() {
    _bannerLoaded = true;
    Trace("I got BannerAdLoadedEvent");
}

void AdManager::BannerAdLoadFailedEvent(const Sdk::AdError& error) {
    _bannerLoaded = false;
    Trace("I got BannerAdLoadFailedEvent, code: " + std::to_string(error.code) +
          ", description : " + error.description);
}

void AdManager::BannerAdClickedEvent() {
    Trace("I got BannerAdClickedEvent");
    Analytics::HandleBannerOpened();
}

void AdManager::BannerAdScreenPresentedEvent() {
    Trace("I got BannerAdScreenPresentedEvent");
    _bannerDisplayed = true;
    if (!_bannerShow) HideBannerRequest();
}

void AdManager::BannerAdScreenDismissedEvent() {
    Trace("I got BannerAdScreenDismissedEvent");
    _bannerDisplayed = false;
    if (_bannerShow) ShowBannerRequest();
}

void AdManager::BannerAdLeftApplicationEvent() { Trace("I got BannerAdLeftApplicationEvent"); }

void AdManager::ImpressionSuccessEvent(const Sdk::ImpressionData& impressionData) {
    Analytics::HandleImpressionSuccessEvent(&impressionData);
}

} // namespace Kestrune::Ads
