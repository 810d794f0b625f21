/*
 * Draws the simulated network's ads and turns pointer and key presses into calls on the network,
 * which holds the state of the ad. The network's frame hook drives Update, which first matches the
 * full-screen layer to that state and then handles input; drawing runs separately, from the render
 * system's overlay callbacks. Both sides use the same rectangle functions, so presses land on what
 * is drawn as long as Screen and the renderer report the same size. The network and the render
 * system must outlive the overlay, whose destructor still calls both.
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
constexpr int kFullScreenOrder = 110;

constexpr Engine::Color kBackdrop = Engine::Color::Hex(0x101522);
constexpr Engine::Color kPanel = Engine::Color::Hex(0x2B3A67);
constexpr Engine::Color kAccent = Engine::Color::Hex(0xF2B134);
constexpr Engine::Color kBanner = Engine::Color::Hex(0x1E6F5C);
constexpr Engine::Color kText = Engine::Color::White();

// Scales a length from the 1920-high reference: 120 becomes 60 at a height of 960. The result
// never drops below 8, so 40 at a height of 240 would be 5 but comes back as 8.
int Px(float reference, int height) { return std::max(8, static_cast<int>(std::lround(reference * height / 1920.f))); }
} // namespace

AdNetworkOverlay::AdNetworkOverlay(SimulatedAdNetwork& network, Engine::RenderSystem& renderSystem)
    : AdNetworkOverlay(network, renderSystem, !renderSystem.headless()) {}

AdNetworkOverlay::AdNetworkOverlay(SimulatedAdNetwork& network, Engine::RenderSystem& renderSystem, bool interactive)
    : _network(network), _render(renderSystem) {
    _network.SetInteractive(interactive);
    // The hook and the draw callbacks capture `this`, so the overlay must stay at one address
    // until the destructor takes them back.
    _network.SetFrameHook([this] { Update(); });
    // Stays registered for the overlay's whole life; DrawBanner returns early while there is
    // nothing to show.
    _bannerOverlay = _render.AddOverlay([this](Engine::Renderer& r) { DrawBanner(r); }, kBannerOrder, false);
}

AdNetworkOverlay::~AdNetworkOverlay() {
    _network.SetFrameHook({});
    _network.SetInteractive(false);
    _render.RemoveOverlay(_bannerOverlay);
    // Non-zero only if the overlay goes while its full-screen layer is still up.
    if (_fullScreenOverlay) _render.RemoveOverlay(_fullScreenOverlay);
}

// At 1080 × 1920 this is a 120 square at (920, 40), in the top right corner, as y grows downwards.
Engine::Rect AdNetworkOverlay::CloseRect(int w, int h) {
    const float size = static_cast<float>(Px(120.f, h));
    const float margin = static_cast<float>(Px(40.f, h));
    return {static_cast<float>(w) - size - margin, margin, size, size};
}

// At 1080 × 1920 it spans x from 40 to 480, clear of CloseRect, so a late press on Skip does not
// land on the close control that replaces it.
Engine::Rect AdNetworkOverlay::SkipRect(int, int h) {
    const float margin = static_cast<float>(Px(40.f, h));
    return {margin, margin, static_cast<float>(Px(440.f, h)), static_cast<float>(Px(100.f, h))};
}

// Centred; its top at 0.72 of the height leaves a gap under the panel, which DrawFullScreen ends
// at 0.64.
Engine::Rect AdNetworkOverlay::LearnMoreRect(int w, int h) {
    const float bw = static_cast<float>(w) * 0.6f, bh = static_cast<float>(Px(140.f, h));
    return {(static_cast<float>(w) - bw) * 0.5f, static_cast<float>(h) * 0.72f, bw, bh};
}

// Keeps a 320 × 50 shape across the full width: 1080 wide gives 168.75, rounded to 169, so a
// bottom banner on a 1920-high screen starts at 1751.
Engine::Rect AdNetworkOverlay::BannerRect(int w, int h, AdBannerPosition position) {
    const float bh = std::round(static_cast<float>(w) * 50.f / 320.f);
    return {0.f, position == AdBannerPosition::Top ? 0.f : static_cast<float>(h) - bh, static_cast<float>(w), bh};
}

void AdNetworkOverlay::Update() {
    const SimulatedAdNetwork::FullScreenView view = _network.fullScreen();

    // The blocking layer exists exactly while a full-screen ad is up.
    if (view.showing && !_fullScreenOverlay) {
        _fullScreenOverlay =
            _render.AddOverlay([this](Engine::Renderer& r) { DrawFullScreen(r); }, kFullScreenOrder, true);
        // Each ad starts unfocused, so a focus left over from the last one cannot make the first
        // Return skip or click.
        _focus = Focus::None;
    } else if (!view.showing && _fullScreenOverlay) {
        _render.RemoveOverlay(_fullScreenOverlay);
        _fullScreenOverlay = 0;
    }
    if (view.showing) TakeKeys();
    // `view` may be stale after TakeKeys, so the network is asked again. Without this return, a
    // pointer press in the same frame would be judged against an ad that is gone.
    if (!_network.fullScreen().showing && view.showing) return; // a key closed it

    if (!Engine::Input::GetPointerDown()) return;
    const Engine::Vector2 p = Engine::Input::pointerPosition();
    const int w = Engine::Screen::width(), h = Engine::Screen::height();
    if (view.showing) {
        if (view.closable && CloseRect(w, h).Contains(p))
            _network.CloseFullScreen();
        else if (!view.closable && view.format == AdFormat::Rewarded && SkipRect(w, h).Contains(p))
            _network.SkipFullScreen();
        else if (LearnMoreRect(w, h).Contains(p))
            _network.ClickFullScreen();
        // A press that hits no control ends here too, so it never reaches a banner under the ad.
        return;
    }
    const SimulatedAdNetwork::BannerView banner = _network.banner();
    if (banner.visible && BannerRect(w, h, banner.position).Contains(p)) _network.ClickBanner();
}

void AdNetworkOverlay::TakeKeys() {
    using Engine::Input;
    using Engine::KeyCode;
    const SimulatedAdNetwork::FullScreenView view = _network.fullScreen();
    // The close control, or Skip during a rewarded countdown; an interstitial's
    // countdown has no way out.
    const bool canLeave = view.closable || view.format == AdFormat::Rewarded;
    auto leave = [&] {
        if (view.closable)
            _network.CloseFullScreen();
        else if (view.format == AdFormat::Rewarded)
            _network.SkipFullScreen();
    };
    if (_focus == Focus::Leave && !canLeave) _focus = Focus::LearnMore;
    // Steps once per press, as several may arrive in one frame. From no focus, the first Tab goes
    // to the leaving control and the second to Learn more; without a way out, each one lands on
    // Learn more.
    for (int i = Input::GetKeyPresses(KeyCode::Tab); i > 0; --i)
        _focus = (_focus == Focus::Leave || !canLeave) ? Focus::LearnMore : Focus::Leave;
    // Needs no focus, and wins over a Return in the same frame. In an interstitial's countdown
    // `leave` does nothing.
    if (Input::GetKeyDown(KeyCode::Escape)) {
        leave();
        return;
    }
    if (!Input::GetKeyDown(KeyCode::Return)) return;
    if (_focus == Focus::LearnMore)
        _network.ClickFullScreen();
    else if (_focus == Focus::Leave || view.closable)
        leave(); // unfocused, Return only closes: the press that asked for the ad must not skip it
}

void AdNetworkOverlay::DrawFullScreen(Engine::Renderer& r) {
    const SimulatedAdNetwork::FullScreenView view = _network.fullScreen();
    // The layer can outlast the ad briefly: input is handled after Update's layer check, so a
    // layer whose ad was just closed goes only on the next Update.
    if (!view.showing) return;
    const int w = r.width(), h = r.height();
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const bool rewarded = view.format == AdFormat::Rewarded;

    r.FillRect({0.f, 0.f, fw, fh}, kBackdrop);
    r.FillRect({fw * 0.08f, fh * 0.22f, fw * 0.84f, fh * 0.42f}, kPanel);
    r.DrawText(rewarded ? "Rewarded video" : "Advertisement", {0.f, fh * 0.26f, fw, fh * 0.08f}, Px(84.f, h), kText,
               Engine::TextAnchor::MiddleCenter, true);
    r.DrawText("Simulated ad network", {0.f, fh * 0.35f, fw, fh * 0.05f}, Px(48.f, h), kText);

    // Rounded up, so 0.3 seconds left still shows 1 and the count does not reach 0 early.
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

    // The width stays 0 when neither control is drawn, which the focus test below takes as nothing
    // to ring.
    Engine::Rect leave{};
    if (view.closable) {
        leave = CloseRect(w, h);
        r.FillRect(leave, kText);
        r.DrawText("X", leave, Px(80.f, h), kBackdrop, Engine::TextAnchor::MiddleCenter, true);
    } else if (rewarded) {
        leave = SkipRect(w, h);
        r.FillRect(leave, kPanel);
        r.DrawText("Skip (no reward)", leave, Px(40.f, h), kText);
    }

    // The keyboard's focus: a ring just outside the control.
    const Engine::Rect* focused = _focus == Focus::LearnMore                    ? &learn
                                  : _focus == Focus::Leave && leave.width > 0.f ? &leave
                                                                                : nullptr;
    if (focused) {
        const float gap = static_cast<float>(Px(10.f, h)), t = static_cast<float>(Px(8.f, h));
        // At 1920 high the gap is 10 and the thickness 8, so the ring reaches 18 beyond each side:
        // 156 across around the 120 close control.
        const Engine::Rect o{focused->x - gap - t, focused->y - gap - t, focused->width + 2.f * (gap + t),
                             focused->height + 2.f * (gap + t)};
        // Learn more is filled with the accent colour, so its ring is white; the close control is
        // white and gets the accent.
        const Engine::Color ring = focused == &learn ? kText : kAccent;
        r.FillRect({o.x, o.y, o.width, t}, ring);
        r.FillRect({o.x, o.y + o.height - t, o.width, t}, ring);
        r.FillRect({o.x, o.y, t, o.height}, ring);
        r.FillRect({o.x + o.width - t, o.y, t, o.height}, ring);
    }
}

void AdNetworkOverlay::DrawBanner(Engine::Renderer& r) {
    const SimulatedAdNetwork::BannerView banner = _network.banner();
    // Matches Update, which sends the banner no presses while a full-screen ad is up.
    if (!banner.visible || _network.fullScreen().showing) return;
    const Engine::Rect rect = BannerRect(r.width(), r.height(), banner.position);
    r.FillRect(rect, kBanner);
    r.DrawText("Simulated banner ad", rect, Px(44.f, r.height()), kText);
}

} // namespace Kestrune::Sdk
