#pragma once
#include "engine/core/Object.h"
#include "sdk/ads/AdNetworkConfig.h"
#include "sdk/ads/IAdMediation.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace Kestrune::Sdk {

class AdNetworkTicker;

/// A local mediation network that behaves, from the app's side, like the real one:
/// rewarded videos load by themselves and report their availability; interstitials
/// load when asked and each loaded one shows once; banners go on screen when they
/// arrive; failures carry the documented error codes; every show is followed by an
/// impression record. Results never arrive inside the call that caused them: they
/// are queued on the main thread and delivered at the start of a later frame.
///
/// Time is Engine::Time::realtimeSinceStartup, so on the host's fixed clock a test
/// controls it. The network advances once per frame through a ticker behaviour that
/// it keeps in the current world (created on first use, kept across scene loads).
/// When that world is gone (a new host), the next use starts a new run: what was
/// loading, showing or counted in the old one is dropped.
class SimulatedAdNetwork : public IAdMediation {
public:
    explicit SimulatedAdNetwork(AdNetworkConfig config);
    ~SimulatedAdNetwork() override;
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

    bool IsRewardedVideoAvailable() override;
    void ShowRewardedVideo(const std::string& placement) override;
    bool IsInterstitialReady() override;
    void LoadInterstitial() override;
    void ShowInterstitial(const std::string& placement) override;
    void LoadBanner(AdBannerSize size, AdBannerPosition position) override;
    void DisplayBanner() override;
    void HideBanner() override;
    void OnPause(bool paused) override;

    /// Brings loads, shows and retries up to now. The ticker calls it every frame.
    void Tick();
    /// Makes sure the ticker runs in the current world (no-op without a world).
    void EnsureRunning();
    /// Runs after every tick, in the frame's Update phase (the on-screen overlay
    /// follows the network and reads the pointer there). Empty: none.
    void SetFrameHook(std::function<void()> hook) { _frameHook = std::move(hook); }

    /// In a window the full-screen ad waits for its close control; headless (the
    /// default) it closes by itself when its countdown ends.
    void SetInteractive(bool interactive) { _interactive = interactive; }
    bool interactive() const { return _interactive; }
    /// Switches the connection at run time (the setting gives the start value).
    void SetOffline(bool offline) { _config.offline = offline; }

    // --- what the person in front of the ad does (the overlay, tests) ---
    /// The close control, once the countdown is over. False when there is nothing to close yet.
    bool CloseFullScreen();
    /// Leaves a rewarded video before its end: it closes and pays nothing.
    bool SkipFullScreen();
    void ClickFullScreen();
    void ClickBanner();

    /// What is on screen, for drawing.
    struct FullScreenView {
        bool showing = false;
        AdFormat format = AdFormat::Interstitial;
        std::string placement;
        double secondsLeft = 0.0;
        bool closable = false;
    };
    FullScreenView fullScreen() const;
    struct BannerView {
        bool visible = false;
        AdBannerPosition position = AdBannerPosition::Bottom;
    };
    BannerView banner() const;

    const AdNetworkConfig& config() const { return _config; }

private:
    enum class Slot { Empty, Loading, Ready };
    struct Show {
        bool active = false;
        AdFormat format = AdFormat::Interstitial;
        std::string placement;
        double endsAt = 0.0;
        bool ended = false;
        bool rewardSent = false;
    };

    double Now() const;
    /// Queues `work` for the main thread; it is dropped if this network is gone by then.
    void Post(std::function<void()> work);
    void PostImpression(AdFormat format);
    /// The error that refuses a show, or none (offline, busy, capped, no ad).
    std::optional<AdError> ShowRefusal(AdFormat format, const std::string& placement, bool hasAd) const;
    /// The outcome of one load: none when it fills.
    std::optional<AdError> RollLoad(AdFormat format);
    void StartRewardedLoad();
    void ReportAvailability(bool available);
    void StartShow(AdFormat format, const std::string& placement);
    void EndShow();
    void CloseShow(bool watchedToEnd);
    void ShiftDeadlines(double seconds);
    void Advance();
    void Restart();

    AdNetworkConfig _config;
    std::mt19937 _rng;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    Engine::Ref<AdNetworkTicker> _ticker;
    bool _hadTicker = false;
    bool _interactive = false;
    std::function<void()> _frameHook;
    bool _paused = false;
    double _pausedAt = 0.0;

    Slot _rewarded = Slot::Empty;
    double _rewardedDue = 0.0; // load result when Loading, next attempt when Empty
    std::optional<bool> _reportedAvailability;

    Slot _interstitial = Slot::Empty;
    double _interstitialDue = 0.0;

    bool _bannerLoading = false;
    double _bannerDue = 0.0;
    AdBannerPosition _bannerLoadingPosition = AdBannerPosition::Bottom;
    bool _bannerLoaded = false;
    bool _bannerVisible = false;
    AdBannerPosition _bannerPosition = AdBannerPosition::Bottom;

    Show _show;
    std::map<std::string, int> _placementShows;
    int _rewardedShows = 0;
    int _interstitialShows = 0;
};

} // namespace Kestrune::Sdk
