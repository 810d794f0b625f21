#pragma once
#include "engine/core/Object.h"
#include "engine/loop/HostSystem.h"
#include "engine/platform/PlatformWindow.h"
#include "engine/render/Renderer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kestrune::Engine {

class EventSystem;
class Texture2D;

struct RenderConfig {
    /// Headless: software rendering into a surface, no display needed. Otherwise a
    /// window (falls back to headless, with an error line, when none can open).
    bool headless = true;
    /// A caller that gives up without a window and says why itself (windowProblem)
    /// gets no line about the fallback, which it does not take.
    bool quietWithoutWindow = false;
    /// Size of the headless picture, or the window's starting size.
    int width = 540;
    int height = 960;
    /// Which headless renderer draws (the raster one unless a test wants SDL's).
    HeadlessBackend headlessBackend = HeadlessBackend::Raster;
    /// The window title; empty: the product name (Application::SetProduct).
    std::string title;
    bool vsync = false;
    /// Window: open at the largest size of the picture's aspect that fits the
    /// display's usable area, centred (instead of at width × height).
    bool fitToDisplay = false;
    /// Window: start fullscreen (F11 toggles it either way).
    bool fullscreen = false;
    /// Window: losing the keyboard focus pauses the host, as minimising does.
    bool pauseOnFocusLoss = false;
    /// Window: restoring it (or getting the focus back) resumes the host. Off when
    /// the app resumes by itself, for example from its pause panel.
    bool resumeOnRestore = true;
};

/// The host system that owns the renderer and draws each frame:
///
/// - PumpEvents: the platform window's events (PlatformWindow). Close asks the
///   host to quit; pointer and keys go to Input, the pointer in screen pixels;
///   minimising and the app going to the background pause the host, and so does
///   losing the focus with `pauseOnFocusLoss`; restoring resumes it with
///   `resumeOnRestore`. While the window is minimised the frame first waits for an
///   event (up to a quarter of a second), so a hidden app sleeps.
/// - Render: every camera (world sprites, world texts, world-space canvases), then
///   the screen-space canvases by sort order, then the overlays. Nothing is drawn
///   while the window is minimised, nor, when redrawing only on change, in a frame
///   where nothing may have changed the picture.
/// - EndFrame: presents the window (when the frame was drawn).
///
/// It also sets Input's screen-to-world mapping to the main camera, and makes the
/// UI's EventSystem object when the host's world already exists (make the render
/// system before the first scene is loaded, so the UI handles the pointer before
/// any game behaviour updates). Add it to the host with `host.AddSystem(&system)`;
/// destroyed while a host runs, it removes itself from that host's systems.
class RenderSystem : public HostSystem, private PlatformWindow::Listener {
public:
    explicit RenderSystem(RenderConfig config = {});
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    /// The most recent live render system, or null.
    static RenderSystem* Current();

    Renderer& renderer() { return *_renderer; }
    bool headless() const { return _renderer->headless(); }
    /// The platform window (null when headless).
    PlatformWindow* window() const { return _window.get(); }
    /// Why a window that was asked for did not open (empty when it did, or when
    /// none was asked for).
    const std::string& windowProblem() const { return _windowProblem; }
    /// A window that is minimised draws nothing.
    bool minimised() const { return _window && _window->minimised(); }

    /// Overlays draw after the UI in screen pixels, by `order` then by when they
    /// were added: simulated full-screen ads, banners, review prompts. While an
    /// overlay that blocks input is up, the pointer counts as over the UI and no
    /// canvas receives it. Returns an id for RemoveOverlay; an overlay may remove
    /// itself (or another) while it draws.
    using Overlay = std::function<void(Renderer&)>;
    int AddOverlay(Overlay draw, int order = 0, bool blocksInput = false);
    void RemoveOverlay(int id);
    bool HasOverlay(int id) const;
    /// True while an overlay that blocks input is up.
    bool InputBlocked() const;

    /// A still screen (a pause panel over a stopped game) need not be drawn again and
    /// again: while on, a frame is drawn only when something may have changed the
    /// picture (pointer or key input, a window event, an overlay coming or going, or
    /// RequestRedraw), and otherwise the window keeps showing the last one.
    void SetRedrawOnChange(bool on);
    bool redrawOnChange() const { return _redrawOnChange; }
    /// Something on screen changed: the next frames are drawn also when redrawing
    /// only on change.
    void RequestRedraw();

    /// Writes the screen picture (the last frame drawn) as a PNG file, replacing
    /// an existing one; false with an error line when it cannot be written.
    bool SaveScreenshot(const std::string& path);
    /// The screen picture as a new RGBA texture.
    std::shared_ptr<Texture2D> CaptureScreen();

    void PumpEvents(Host& host) override;
    void Render() override;
    void EndFrame() override;

    /// The window's drawing context was lost and is back (a page's WebGL context):
    /// a new renderer in the same window; textures upload again from their pixels
    /// and render textures start empty. False with an error line when none can be
    /// made, in which case a headless renderer stands in (the game goes on unseen).
    bool RecreateRenderer();

    /// Draws a frame outside a host (tools, benchmarks): Render then EndFrame.
    void DrawFrame();

private:
    struct OverlayEntry {
        int id;
        int order;
        bool blocksInput;
        Overlay draw;
        bool removed = false;
    };
    void EnsureEventSystem();
    void Draw();
    void OnWindowEvent(WindowEvent event) override;
    Vector2 WindowToScreen(Vector2 window) const override { return _renderer->WindowToScreen(window); }

    RenderConfig _config;
    std::string _windowProblem;
    std::unique_ptr<PlatformWindow> _window; // outlives the renderer that draws into it
    std::unique_ptr<Renderer> _renderer;
    Host* _pumping = nullptr;
    std::vector<OverlayEntry> _overlays;
    int _nextOverlay = 1;
    bool _drawingOverlays = false;
    bool _redrawOnChange = false;
    int _redrawFrames = 0; ///< frames still to draw when redrawing only on change
    bool _drawn = false;   ///< this frame was drawn: EndFrame presents it
    Ref<EventSystem> _eventSystem;
};

} // namespace Kestrune::Engine
