/*
 * Paints the simulated network's ads as render overlays and turns pointer presses into calls on
 * the network. The ad state stays in the network: its frame hook runs Update, which adds or
 * removes the full-screen layer and routes a press, while the draw callbacks read the state
 * afresh. Drawing and press handling take their rectangles from the same functions, so a change to
 * one of these moves both the picture and its touch area.
 */
#include "sdk/ads/AdNetworkOverlay.h"

#include "engine/platform/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "sdk/ads/SimulatedAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Kestrune::Sdk {

namespace {
// Above the game's UI and under prompts that the app itself raises later.
constexpr int kBannerOrder = 100;
// Higher than the banner's order, so a full-screen ad lies over the banner layer.
constexpr int kFullScreenOrder = 110;

constexpr Engine::Color kBackdrop = Engine::Color::Hex(0x101522);
constexpr Engine::Color kPanel = Engine::Color::Hex(0x2B3A67);
constexpr Engine::Color kAccent = Engine::Color::Hex(0xF2B134);
constexpr Engine::Color kBanner = Engine::Color::Hex(0x1E6F5C);
constexpr Engine::Color kText = Engine::Color::White();

// Scales a length from the 1920-high reference to the real height, with a floor of 8 pixels: 120
// at height 960 gives 60, while 40 at height 240 would give 5 and becomes 8.
int Px(float reference, int height) { return std::max(8, static_cast<int>(std::lround(reference * height / 1920.f))); }
} // namespace

// A headless render system makes the network non-interactive; the other constructor lets the
// caller choose.
AdNetworkOverlay::AdNetworkOverlay(SimulatedAdNetwork& network, Engine::RenderSystem& renderSystem)
    : AdNetworkOverlay(network, renderSystem, !renderSystem.headless()) {}

AdNetworkOverlay::AdNetworkOverlay(SimulatedAdNetwork& network, Engine::RenderSystem& renderSystem, bool interactive)
    : _network(network), _render(renderSystem) {
    _network.SetInteractive(interactive);
    _network.SetFrameHook([this] { Update(); });
    // The banner layer is added once and stays for the object's whole life; DrawBanner decides at
    // each draw whether to paint. The false makes it non-blocking, unlike the full-screen layer.
    _bannerOverlay = _render.AddOverlay([this](Engine::Renderer& r) { DrawBanner(r); }, kBannerOrder, false);
}

// The hook and the draw callbacks capture this, so all of them must be detached before the object
// goes. The network and the render system must therefore outlive it.
AdNetworkOverlay::~AdNetworkOverlay() {
    _network.SetFrameHook({});
    _network.SetInteractive(false);
    _render.RemoveOverlay(_bannerOverlay);
    if (_fullScreenOverlay) _render.RemoveOverlay(_fullScreenOverlay);
}

// Top right corner: a 1080 × 1920 screen gives a 120 pixel square at (920, 40).
Engine::Rect AdNetworkOverlay::CloseRect(int w, int h) {
    const float size = static_cast<float>(Px(120.f, h));
    const float margin = static_cast<float>(Px(40.f, h));
    return {static_cast<float>(w) - size - margin, margin, size, size};
}

// Top left corner, opposite the close control. Its width follows the screen height, so the screen
// width is not needed.
Engine::Rect AdNetworkOverlay::SkipRect(int, int h) {
    const float margin = static_cast<float>(Px(40.f, h));
    return {margin, margin, static_cast<float>(Px(440.f, h)), static_cast<float>(Px(100.f, h))};
}

// Centred across the screen: at 1080 × 1920 it is 648 wide, starting at x = 216.
Engine::Rect AdNetworkOverlay::LearnMoreRect(int w, int h) {
    const float bw = static_cast<float>(w) * 0.6f, bh = static_cast<float>(Px(140.f, h));
    return {(static_cast<float>(w) - bw) * 0.5f, static_cast<float>(h) * 0.72f, bw, bh};
}

// Keeps a 320 to 50 shape over the full width: 1080 across gives 168.75, rounded to 169, so a
// bottom banner starts at y = 1751 on a 1920 high screen.
Engine::Rect AdNetworkOverlay::BannerRect(int w, int h, AdBannerPosition position) {
    const float bh = std::round(static_cast<float>(w) * 50.f / 320.f);
    return {0.f, position == AdBannerPosition::Top ? 0.f : static_cast<float>(h) - bh, static_cast<float>(w), bh};
}

void AdNetworkOverlay::Update() {
    const SimulatedAdNetwork::FullScreenView view = _network.fullScreen();

    // The blocking layer exists exactly while a full-screen ad is up.
    if (view.showing && !_fullScreenOverlay)
        _fullScreenOverlay =
            _render.AddOverlay([this](Engine::Renderer& r) { DrawFullScreen(r); }, kFullScreenOrder, true);
    else if (!view.showing && _fullScreenOverlay) {
        _render.RemoveOverlay(_fullScreenOverlay);
        // Zero marks "no layer"; the test above and the destructor both rely on it.
        _fullScreenOverlay = 0;
    }

    if (!Engine::Input::GetPointerDown()) return;
    const Engine::Vector2 p = Engine::Input::pointerPosition();
    const int w = Engine::Screen::width(), h = Engine::Screen::height();
    if (view.showing) {
        // Close and skip exclude each other through closable. Until an interstitial becomes
        // closable, only "Learn more" responds.
        if (view.closable && CloseRect(w, h).Contains(p))
            _network.CloseFullScreen();
        else if (!view.closable && view.format == AdFormat::Rewarded && SkipRect(w, h).Contains(p))
            _network.SkipFullScreen();
        else if (LearnMoreRect(w, h).Contains(p))
            _network.ClickFullScreen();
        // A press that hits no control still ends here, so it cannot reach a banner under the ad.
        return;
    }
    const SimulatedAdNetwork::BannerView banner = _network.banner();
    if (banner.visible && BannerRect(w, h, banner.position).Contains(p)) _network.ClickBanner();
}

void AdNetworkOverlay::DrawFullScreen(Engine::Renderer& r) {
    const SimulatedAdNetwork::FullScreenView view = _network.fullScreen();
    // The layer is removed by a later Update, so a draw in between can find the ad already closed.
    if (!view.showing) return;
    const int w = r.width(), h = r.height();
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const bool rewarded = view.format == AdFormat::Rewarded;

    r.FillRect({0.f, 0.f, fw, fh}, kBackdrop);
    r.FillRect({fw * 0.08f, fh * 0.22f, fw * 0.84f, fh * 0.42f}, kPanel);
    r.DrawText(rewarded ? "Rewarded video" : "Advertisement", {0.f, fh * 0.26f, fw, fh * 0.08f}, Px(84.f, h), kText,
               Engine::TextAnchor::MiddleCenter, true);
    r.DrawText("Simulated ad network", {0.f, fh * 0.35f, fw, fh * 0.05f}, Px(48.f, h), kText);

    // Rounded up, so 4.2 seconds left reads 5 and 0 appears only once no time is left.
    const int secondsLeft = static_cast<int>(std::ceil(view.secondsLeft));
    std::string status;
    if (!view.closable)
        status = (rewarded ? "Reward in " : "Ad ends in ") + std::to_string(secondsLeft);
    else
        status = rewarded ? "Reward earned" : "Thanks for watching";
    r.DrawText(status, {0.f, fh * 0.46f, fw, fh * 0.1f}, Px(96.f, h), kAccent, Engine::TextAnchor::MiddleCenter, true);

    const Engine::Rect learn = LearnMoreRect(w, h);
    r.FillRect(learn, kAccent);
    r.DrawText("Learn more", learn, Px(64.f, h), kBackdrop, Engine::TextAnchor::MiddleCenter, true);

    // These conditions must match the ones in Update, or a control would be drawn that does not
    // respond, or respond unseen.
    if (view.closable) {
        const Engine::Rect close = CloseRect(w, h);
        r.FillRect(close, kText);
        r.DrawText("X", close, Px(80.f, h), kBackdrop, Engine::TextAnchor::MiddleCenter, true);
    } else if (rewarded) {
        const Engine::Rect skip = SkipRect(w, h);
        r.FillRect(skip, kPanel);
        r.DrawText("Skip (no reward)", skip, Px(40.f, h), kText);
    }
}

void AdNetworkOverlay::DrawBanner(Engine::Renderer& r) {
    const SimulatedAdNetwork::BannerView banner = _network.banner();
    // The banner is not painted while a full-screen ad is up, just as Update ignores presses on it
    // then.
    if (!banner.visible || _network.fullScreen().showing) return;
    const Engine::Rect rect = BannerRect(r.width(), r.height(), banner.position);
    r.FillRect(rect, kBanner);
    r.DrawText("Simulated banner ad", rect, Px(44.f, r.height()), kText);
}

} // namespace Kestrune::Sdk
