#pragma once
#include "engine/render/Rect.h"
#include "sdk/ads/AdTypes.h"

namespace Kestrune::Engine {
class RenderSystem;
class Renderer;
} // namespace Kestrune::Engine

namespace Kestrune::Sdk {

class SimulatedAdNetwork;

/// Puts a simulated network on screen: the banner at its edge, and a full-screen
/// ad with its countdown, then its close control. While a full-screen ad is up
/// it blocks the input below it (the UI, and the game through
/// UI::IsPointerOverUI) and takes the pointer itself: the close control once the
/// countdown is over, "Skip" during a rewarded countdown (no reward), "Learn more"
/// (a click). A tap on the banner is a banner click. The keys work as well:
/// Escape closes once it may (during a rewarded countdown it skips, with no
/// reward), Tab moves a focus ring over the controls that are up, and Return
/// presses the focused one (with none focused, the close control once it is up).
///
/// Interactive (the default in a window) means the full-screen ad waits for the
/// close control; otherwise it still closes by itself at its end. Create it after
/// the render system and destroy it before; it leaves the network as it found it.
class AdNetworkOverlay {
public:
    AdNetworkOverlay(SimulatedAdNetwork& network, Engine::RenderSystem& renderSystem);
    AdNetworkOverlay(SimulatedAdNetwork& network, Engine::RenderSystem& renderSystem, bool interactive);
    ~AdNetworkOverlay();
    AdNetworkOverlay(const AdNetworkOverlay&) = delete;
    AdNetworkOverlay& operator=(const AdNetworkOverlay&) = delete;

    /// Follows the network and handles this frame's pointer (the network's frame hook).
    void Update();

    // Layout in screen pixels (origin top left), for drawing, input and tests.
    static Engine::Rect CloseRect(int width, int height);
    static Engine::Rect SkipRect(int width, int height);
    static Engine::Rect LearnMoreRect(int width, int height);
    /// The standard 320 x 50 banner, scaled to the screen's width, at its edge.
    static Engine::Rect BannerRect(int width, int height, AdBannerPosition position);

private:
    /// The control a key acts on: the close control (or Skip before it), or Learn more.
    enum class Focus { None, Leave, LearnMore };
    void TakeKeys();
    void DrawFullScreen(Engine::Renderer& r);
    void DrawBanner(Engine::Renderer& r);

    SimulatedAdNetwork& _network;
    Engine::RenderSystem& _render;
    int _bannerOverlay = 0;
    int _fullScreenOverlay = 0;
    Focus _focus = Focus::None;
};

} // namespace Kestrune::Sdk
