/*
 * Runs a pretend ad network as a small state machine driven by deadlines. Calls from the app
 * change slots, flags and the current show at once and queue the matching events through Post;
 * Advance, reached from Tick, compares the clock with each deadline and moves loads and the show
 * on. Rewarded videos and interstitials share one show record, so only one can be up at a time,
 * while the banner is tracked apart. The load, show and query calls go through EnsureRunning
 * first, since the ticker is what brings the Tick calls.
 */
#include "sdk/ads/SimulatedAdNetwork.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/platform/MainThread.h"
#include "sdk/ads/AdNetworkTicker.h"
#include "sdk/analytics/ImpressionFeed.h"

#include <algorithm>
#include <limits>

namespace Kestrune::Sdk {

namespace {
constexpr double kNever = std::numeric_limits<double>::infinity();
} // namespace

// _config is declared before _rng, so it is already filled when the generator reads its seed from
// it.
SimulatedAdNetwork::SimulatedAdNetwork(AdNetworkConfig config) : _config(std::move(config)), _rng(_config.seed) {
    // Rewarded videos start loading as soon as the SDK is up, as the real ones do.
    StartRewardedLoad();
    EnsureRunning();
}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    _alive.reset(); // queued deliveries see the network gone and drop themselves
    if (AdNetworkTicker* t = _ticker.get()) {
        // Unbinding comes first, so a ticker that still updates before it is destroyed finds no
        // network to call.
        t->Bind(nullptr);
        if (Engine::World::HasCurrent()) Engine::Destroy(t->gameObject());
    }
}

double SimulatedAdNetwork::Now() const { return Engine::Time::realtimeSinceStartup(); }

void SimulatedAdNetwork::EnsureRunning() {
    if (_ticker || !Engine::World::HasCurrent()) return;
    // A ticker that is gone went with its world: this is a new run, whose clock
    // starts again from zero, so nothing of the old run may linger.
    if (_hadTicker) Restart();
    _hadTicker = true;
    Engine::GameObject* host = Engine::CreateGameObject("AdNetwork");
    // Losing the host to a scene load would look like a lost world here, and the next call would
    // wipe loads, shows and cap counts.
    host->DontDestroyOnLoad();
    auto* ticker = host->AddComponent<AdNetworkTicker>();
    ticker->Bind(this);
    _ticker = ticker;
}

// Config, random sequence, interactive mode and frame hook carry over into the new run. Forgetting
// the reported availability lets the first report go out even when it equals the last one of the
// old run.
void SimulatedAdNetwork::Restart() {
    _paused = false;
    _show = Show{};
    _reportedAvailability.reset();
    _interstitial = Slot::Empty;
    _bannerLoading = _bannerLoaded = _bannerVisible = false;
    _placementShows.clear();
    _rewardedShows = _interstitialShows = 0;
    StartRewardedLoad();
}

void SimulatedAdNetwork::Post(std::function<void()> work) {
    // The weak pointer is tested before work runs, because the queued work holds a raw this. The
    // bool's value is not read; only its lifetime counts.
    Engine::MainThread::Post([alive = std::weak_ptr<bool>(_alive), work = std::move(work)] {
        if (alive.lock()) work();
    });
}

void SimulatedAdNetwork::PostImpression(AdFormat format) {
    ImpressionData data;
    data.adNetwork = _config.adNetwork;
    data.adUnit = AdFormatName(format);
    data.instanceName = _config.instanceName;
    data.revenue = _config.Revenue(format);
    Post([this, data] {
        impressionSucceeded.Raise(data);
        ImpressionFeed::Publish(data);
    });
}

// Each draw keeps the top 24 of 32 random bits and scales them to the range from 0 up to, but not
// including, 1: a raw 0x80000000 becomes 0.5. A fill rate of 0.5 turns that draw down, a rate of 1
// fills every draw and a rate of 0 none.
std::optional<AdError> SimulatedAdNetwork::RollLoad(AdFormat format) {
    // Both draws always happen, so changing one rate does not shift the other's outcomes.
    const double fill = static_cast<double>(_rng() >> 8) * 0x1p-24;
    const double fault = static_cast<double>(_rng() >> 8) * 0x1p-24;
    if (_config.offline) return AdError{AdErrorCode::NoConnection, "No internet connection"};
    if (fill >= _config.FillRate(format)) return AdError{AdErrorCode::NoFill, "No ads to show"};
    if (fault < _config.internalErrorRate) return AdError{AdErrorCode::InternalError, "Server response failed"};
    return std::nullopt;
}

// The first matching reason wins, so a capped placement reports its cap even when no ad is loaded.
// Shows are counted in StartShow, so refused ones do not use up a cap.
std::optional<AdError> SimulatedAdNetwork::ShowRefusal(AdFormat format, const std::string& placement,
                                                       bool hasAd) const {
    const bool rewarded = format == AdFormat::Rewarded;
    if (_config.offline) return AdError{AdErrorCode::NoConnection, "No internet connection"};
    if (_show.active)
        return rewarded
                   ? AdError{AdErrorCode::RewardedShowing, "Cannot show a rewarded video while another ad is showing"}
                   : AdError{AdErrorCode::InterstitialShowing,
                             "Cannot show an interstitial while another ad is showing"};
    const int sessionCap = _config.SessionCap(format);
    const int sessionShows = rewarded ? _rewardedShows : _interstitialShows;
    // A session cap of zero or less means no cap.
    if (sessionCap > 0 && sessionShows >= sessionCap)
        return AdError{AdErrorCode::AdUnitCapped,
                       std::string("Ad unit ") + AdFormatName(format) + " reached its cap for this session"};
    if (auto cap = _config.placementCaps.find(placement); cap != _config.placementCaps.end()) {
        auto shown = _placementShows.find(placement);
        // With a cap of 2, counts 0 and 1 pass and the third show is refused; a cap of 0 refuses
        // the first. Both full-screen formats add to the same placement count.
        if ((shown == _placementShows.end() ? 0 : shown->second) >= cap->second)
            return AdError{AdErrorCode::PlacementCapped, "Placement " + placement + " is capped"};
    }
    if (!hasAd)
        return rewarded ? AdError{AdErrorCode::RewardedNoAd, "Show called when there are no available ads to show"}
                        : AdError{AdErrorCode::NoFill, "No ads to show"};
    return std::nullopt;
}

// ---- rewarded video ----

void SimulatedAdNetwork::StartRewardedLoad() {
    _rewarded = Slot::Loading;
    _rewardedDue = Now() + _config.loadLatencySeconds;
}

void SimulatedAdNetwork::ReportAvailability(bool available) {
    // An empty optional equals neither true nor false, so the first report always goes out. After
    // that only changes do: repeated failed loads raise false once.
    if (_reportedAvailability == available) return;
    _reportedAvailability = available;
    Post([this, available] { rewardedVideoAvailabilityChanged.Raise(available); });
}

bool SimulatedAdNetwork::IsRewardedVideoAvailable() {
    EnsureRunning();
    return _rewarded == Slot::Ready;
}

void SimulatedAdNetwork::ShowRewardedVideo(const std::string& placement) {
    EnsureRunning();
    if (auto refusal = ShowRefusal(AdFormat::Rewarded, placement, _rewarded == Slot::Ready)) {
        Post([this, error = *refusal] { rewardedVideoShowFailed.Raise(error); });
        return;
    }
    StartShow(AdFormat::Rewarded, placement);
}

// ---- interstitial ----

bool SimulatedAdNetwork::IsInterstitialReady() {
    EnsureRunning();
    return _interstitial == Slot::Ready;
}

void SimulatedAdNetwork::LoadInterstitial() {
    EnsureRunning();
    switch (_interstitial) {
    case Slot::Loading:
        // The load under way is not disturbed and still reports its own result later.
        Post([this] {
            interstitialLoadFailed.Raise(
                AdError{AdErrorCode::InterstitialLoading, "Load called while an interstitial is loading"});
        });
        return;
    case Slot::Ready: // the ad already held is reported again
        Post([this] { interstitialReady.Raise(); });
        return;
    case Slot::Empty:
        _interstitial = Slot::Loading;
        _interstitialDue = Now() + _config.loadLatencySeconds;
        return;
    }
}

void SimulatedAdNetwork::ShowInterstitial(const std::string& placement) {
    EnsureRunning();
    if (auto refusal = ShowRefusal(AdFormat::Interstitial, placement, _interstitial == Slot::Ready)) {
        Post([this, error = *refusal] { interstitialShowFailed.Raise(error); });
        return;
    }
    StartShow(AdFormat::Interstitial, placement);
}

// ---- banner ----

void SimulatedAdNetwork::LoadBanner(AdBannerSize, AdBannerPosition position) {
    EnsureRunning();
    // A load while one is on its way replaces it: banners refresh freely.
    _bannerLoading = true;
    _bannerLoadingPosition = position;
    _bannerDue = Now() + _config.loadLatencySeconds;
}

void SimulatedAdNetwork::DisplayBanner() {
    EnsureRunning();
    // Needs an earlier successful load; HideBanner keeps _bannerLoaded, so a hidden banner comes
    // back without loading again.
    if (!_bannerLoaded || _bannerVisible) return;
    _bannerVisible = true;
    Post([this] { bannerScreenPresented.Raise(); });
}

// A load under way is not cancelled, so a banner that arrives after this call goes on screen all
// the same.
void SimulatedAdNetwork::HideBanner() {
    EnsureRunning();
    if (!_bannerVisible) return;
    _bannerVisible = false;
    Post([this] { bannerScreenDismissed.Raise(); });
}

// ---- full-screen shows ----

void SimulatedAdNetwork::StartShow(AdFormat format, const std::string& placement) {
    _show = Show{};
    _show.active = true;
    _show.format = format;
    _show.placement = placement;
    _show.endsAt = Now() + _config.VideoSeconds(format);
    ++_placementShows[placement];
    if (format == AdFormat::Rewarded) {
        ++_rewardedShows;
        // The ad on screen is used up; the next one loads after the close.
        _rewarded = Slot::Empty;
        // Infinity keeps Advance from starting a load during the show; CloseShow puts a real time
        // back.
        _rewardedDue = kNever;
        Post([this] {
            rewardedVideoOpened.Raise();
            rewardedVideoStarted.Raise();
        });
        ReportAvailability(false);
    } else {
        ++_interstitialShows;
        _interstitial = Slot::Empty; // one show per loaded interstitial
        Post([this] {
            interstitialOpened.Raise();
            interstitialShowSucceeded.Raise();
        });
    }
    PostImpression(format);
}

// Runs once per show, at the end of the countdown. A rewarded video pays here, before the close
// event, unless rewardAfterClose leaves it to CloseShow. In interactive mode the show then stays
// active, refusing other shows, until CloseFullScreen.
void SimulatedAdNetwork::EndShow() {
    _show.ended = true;
    if (_show.format == AdFormat::Rewarded) {
        Post([this] { rewardedVideoEnded.Raise(); });
        if (!_config.rewardAfterClose) {
            _show.rewardSent = true;
            AdPlacementInfo info{_config.rewardName, _config.rewardAmount, _show.placement};
            Post([this, info] { rewardedVideoRewarded.Raise(info); });
        }
    }
    if (!_interactive) CloseShow(true);
}

void SimulatedAdNetwork::CloseShow(bool watchedToEnd) {
    // The copy is needed because _show is cleared first, while its old values are still used
    // below.
    const Show show = _show;
    _show = Show{};
    if (show.format == AdFormat::Rewarded) {
        Post([this] { rewardedVideoClosed.Raise(); });
        // rewardSent prevents a second payment when EndShow has already paid; a skipped video gets
        // here with watchedToEnd false and earns nothing.
        if (watchedToEnd && !show.rewardSent) {
            AdPlacementInfo info{_config.rewardName, _config.rewardAmount, show.placement};
            Post([this, info] { rewardedVideoRewarded.Raise(info); });
        }
        _rewardedDue = Now(); // the next rewarded video starts loading at the next tick
    } else {
        Post([this] { interstitialClosed.Raise(); });
    }
}

bool SimulatedAdNetwork::CloseFullScreen() {
    if (!_show.active || !_show.ended) return false;
    CloseShow(true);
    return true;
}

bool SimulatedAdNetwork::SkipFullScreen() {
    if (!_show.active || _show.ended || _show.format != AdFormat::Rewarded) return false;
    CloseShow(false);
    return true;
}

// A click leaves the show up and its countdown running; the info names the reward without paying
// it.
void SimulatedAdNetwork::ClickFullScreen() {
    if (!_show.active) return;
    if (_show.format == AdFormat::Rewarded) {
        AdPlacementInfo info{_config.rewardName, _config.rewardAmount, _show.placement};
        Post([this, info] { rewardedVideoClicked.Raise(info); });
    } else {
        Post([this] { interstitialClicked.Raise(); });
    }
}

void SimulatedAdNetwork::ClickBanner() {
    if (!_bannerVisible) return;
    Post([this] {
        bannerClicked.Raise();
        bannerLeftApplication.Raise();
    });
}

SimulatedAdNetwork::FullScreenView SimulatedAdNetwork::fullScreen() const {
    FullScreenView v;
    if (!_show.active) return v;
    v.showing = true;
    v.format = _show.format;
    v.placement = _show.placement;
    // Deadlines are moved only on resume, so the pause moment replaces the clock until then: an
    // end at 20, paused at 12, keeps showing 8 seconds.
    const double now = _paused ? _pausedAt : Now();
    v.secondsLeft = std::max(0.0, _show.endsAt - now);
    v.closable = _show.ended;
    return v;
}

SimulatedAdNetwork::BannerView SimulatedAdNetwork::banner() const {
    return BannerView{_bannerVisible, _bannerPosition};
}

// ---- time ----

void SimulatedAdNetwork::OnPause(bool paused) {
    // A repeated pause would overwrite _pausedAt and lose the time already spent in the
    // background; a repeated resume would shift the deadlines twice.
    if (paused == _paused) return;
    if (paused)
        _pausedAt = Now();
    else
        ShiftDeadlines(Now() - _pausedAt); // nothing counts down in the background
    _paused = paused;
}

// Paused at 12 and resumed at 17, an end time of 20 becomes 25, so 8 seconds are left as before.
void SimulatedAdNetwork::ShiftDeadlines(double seconds) {
    _rewardedDue += seconds; // infinity stays infinity
    _interstitialDue += seconds;
    _bannerDue += seconds;
    _show.endsAt += seconds;
}

void SimulatedAdNetwork::Tick() {
    Advance();
    // The hook runs even while the network is paused, and after Advance, so it sees this tick's
    // state.
    if (_frameHook) _frameHook();
}

void SimulatedAdNetwork::Advance() {
    if (_paused) return;
    const double now = Now();

    // An Empty slot waits for its next attempt, a Loading one for its result. With a retry of 30
    // seconds and a latency of 2, a failure at 10 starts a new load at 40, which resolves at 42.
    if (_rewarded == Slot::Empty && now >= _rewardedDue) StartRewardedLoad();
    if (_rewarded == Slot::Loading && now >= _rewardedDue) {
        if (RollLoad(AdFormat::Rewarded)) {
            _rewarded = Slot::Empty;
            _rewardedDue = now + _config.retrySeconds;
            ReportAvailability(false);
        } else {
            _rewarded = Slot::Ready;
            ReportAvailability(true);
        }
    }

    if (_interstitial == Slot::Loading && now >= _interstitialDue) {
        if (auto error = RollLoad(AdFormat::Interstitial)) {
            // Unlike rewarded videos, a failed interstitial is not retried; the app has to call
            // LoadInterstitial again.
            _interstitial = Slot::Empty;
            Post([this, e = *error] { interstitialLoadFailed.Raise(e); });
        } else {
            _interstitial = Slot::Ready;
            Post([this] { interstitialReady.Raise(); });
        }
    }

    if (_bannerLoading && now >= _bannerDue) {
        _bannerLoading = false;
        if (auto error = RollLoad(AdFormat::Banner)) {
            // A failed refresh leaves the banner that is up where it is.
            Post([this, e = *error] { bannerLoadFailed.Raise(e); });
        } else {
            _bannerLoaded = true;
            _bannerPosition = _bannerLoadingPosition;
            _bannerVisible = true; // a banner goes on screen by itself when it arrives
            Post([this] {
                bannerLoaded.Raise();
                bannerScreenPresented.Raise();
            });
            // Each banner arrival counts as an impression; hiding and displaying it again does
            // not.
            PostImpression(AdFormat::Banner);
        }
    }

    // Checked last, so a show that closes by itself here leaves the next rewarded load to the
    // following tick. The ended test keeps an interactive show that waits for its close from
    // ending again.
    if (_show.active && !_show.ended && now >= _show.endsAt) EndShow();
}

} // namespace Kestrune::Sdk
