#include "engine/render/RenderSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/platform/Files.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Input.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawRegistry.h"
#include "engine/render/Fonts.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace Kestrune::Engine {

namespace {
struct LiveList {
    std::vector<RenderSystem*> systems;
};
constinit ContextLocal<LiveList, ContextScope::Environment> gLive;
std::vector<RenderSystem*>& Live() { return gLive.Get().systems; }

// Input's pointer-to-world mapping: through the main camera over the whole screen.
Vector2 MainCameraScreenToWorld(Vector2 screen) {
    Camera* c = Camera::main();
    // Without a main camera the point comes back unchanged, still in screen pixels.
    if (!c) return screen;
    return c->WorldToPixelMatrix(Screen::width(), Screen::height()).Inverse().Apply(screen);
}

// A minimised window's frame waits this long for an event before it runs.
constexpr int kMinimisedWaitMs = 250;
// Frames drawn after a change when redrawing only on change: the frame of the
// cause and the next, where what it set off (a click's handler, a panel that
// updates from a flag) shows.
constexpr int kRedrawFrames = 2;
} // namespace

RenderSystem::RenderSystem(RenderConfig config) : _config(std::move(config)) {
    if (!_config.headless) {
        WindowSetup setup;
        setup.title = _config.title;
        setup.width = _config.width;
        setup.height = _config.height;
        setup.fitToDisplay = _config.fitToDisplay;
        setup.fullscreen = _config.fullscreen;
        _window = PlatformWindow::Open(setup, &_windowProblem);
        if (_window) {
            WindowOptions w;
            w.width = _config.width;
            w.height = _config.height;
            w.vsync = _config.vsync;
            _renderer = CreateWindowRenderer(_window->handle(), w);
            if (_renderer) {
                _window->Show();
                _renderer->OnWindowResized();
            } else {
                _window.reset();
                _windowProblem = "no renderer for the window";
            }
        }
        if (!_renderer && !_config.quietWithoutWindow)
            Log::Error("[RenderSystem] no window (" + _windowProblem + "); drawing headless instead");
    }
    if (!_renderer) _renderer = CreateHeadlessRenderer(_config.width, _config.height, _config.headlessBackend);
    if (!_renderer) _renderer = CreateHeadlessRenderer(540, 960);
    if (!_renderer) throw std::runtime_error("RenderSystem: no renderer can be made");
    Live().push_back(this);
    GeneratedSprites::Prewarm();
    Input::SetScreenToWorld(&MainCameraScreenToWorld);
    EnsureEventSystem();
}

bool RenderSystem::RecreateRenderer() {
    if (!_window) return false;
    WindowOptions w;
    w.width = _config.width;
    w.height = _config.height;
    w.vsync = _config.vsync;
    // The old one goes first: a window takes one renderer at a time. Its textures go
    // with it; each texture's copy names its renderer, so the new one uploads anew.
    _renderer.reset();
    _renderer = CreateWindowRenderer(_window->handle(), w);
    if (_renderer) {
        _renderer->OnWindowResized();
        return true;
    }
    Log::Error("[RenderSystem] no renderer after the drawing context came back; drawing headless instead");
    _renderer = CreateHeadlessRenderer(_config.width, _config.height, _config.headlessBackend);
    if (!_renderer) _renderer = CreateHeadlessRenderer(540, 960);
    if (!_renderer) throw std::runtime_error("RenderSystem: no renderer can be made");
    return false;
}

RenderSystem::~RenderSystem() {
    // A system destroyed before its host must not stay in the host's list.
    if (Host::HasCurrent()) Host::Current().RemoveSystem(this);
    // Leaving the list comes before the empty test below, so that only the last system to go
    // unhooks the pointer mapping and closes the fonts that the others still share.
    std::erase(Live(), this);
    _renderer.reset();
    if (Live().empty()) {
        Input::SetScreenToWorld(nullptr);
        Fonts::CloseAll();
    }
}

RenderSystem* RenderSystem::Current() { return Live().empty() ? nullptr : Live().back(); }

void RenderSystem::EnsureEventSystem() {
    // PumpEvents calls this again every frame, so an event system that could not be made in the
    // constructor, for want of a world, is made once there is one.
    if (!World::HasCurrent() || EventSystem::current()) return;
    GameObject* o = World::Current().Create("EventSystem");
    o->DontDestroyOnLoad();
    _eventSystem = o->AddComponent<EventSystem>();
}

int RenderSystem::AddOverlay(Overlay draw, int order, bool blocksInput) {
    const int id = _nextOverlay++;
    OverlayEntry e{id, order, blocksInput, std::move(draw)};
    // Kept sorted by order; equal orders stay in the order they were added.
    auto at = std::upper_bound(_overlays.begin(), _overlays.end(), order,
                               [](int o, const OverlayEntry& x) { return o < x.order; });
    if (_drawingOverlays)
        _overlays.push_back(std::move(e)); // drawn from the next frame on, sorted then
    else
        _overlays.insert(at, std::move(e));
    RequestRedraw();
    return id;
}

void RenderSystem::RemoveOverlay(int id) {
    for (auto& o : _overlays)
        if (o.id == id) o.removed = true;
    RequestRedraw();
    if (!_drawingOverlays) std::erase_if(_overlays, [](const OverlayEntry& o) { return o.removed; });
}

bool RenderSystem::HasOverlay(int id) const {
    return std::any_of(_overlays.begin(), _overlays.end(),
                       [id](const OverlayEntry& o) { return o.id == id && !o.removed; });
}

bool RenderSystem::InputBlocked() const {
    return std::any_of(_overlays.begin(), _overlays.end(),
                       [](const OverlayEntry& o) { return o.blocksInput && !o.removed; });
}

void RenderSystem::PumpEvents(Host& host) {
    EnsureEventSystem();
    if (!_window) return;
    // OnWindowEvent has no host parameter and dereferences this pointer, so it must be set
    // whenever the window can report events.
    _pumping = &host;
    _window->PollEvents(*this);
    // A quit already requested skips the wait, so closing a minimised window is not delayed.
    if (_window->minimised() && !host.quitRequested()) {
        _window->WaitForEvents(kMinimisedWaitMs);
        // Handles whatever ended the wait in this frame instead of the next one.
        _window->PollEvents(*this);
    }
    _pumping = nullptr;
}

void RenderSystem::SetRedrawOnChange(bool on) {
    if (on != _redrawOnChange) RequestRedraw();
    _redrawOnChange = on;
}

void RenderSystem::RequestRedraw() { _redrawFrames = kRedrawFrames; }

void RenderSystem::OnWindowEvent(WindowEvent event) {
    Host& host = *_pumping;
    RequestRedraw(); // whatever happened to the window may have taken its picture
    switch (event) {
    case WindowEvent::CloseRequested: host.RequestQuit(); break;
    case WindowEvent::Minimised:
    case WindowEvent::EnteredBackground: host.SetPaused(true); break;
    case WindowEvent::FocusLost:
        if (_config.pauseOnFocusLoss) host.SetPaused(true);
        break;
    case WindowEvent::Restored:
    case WindowEvent::EnteredForeground:
        if (_config.resumeOnRestore) host.SetPaused(false);
        break;
    case WindowEvent::FocusGained:
        if (_config.resumeOnRestore && _config.pauseOnFocusLoss && !_window->minimised()) host.SetPaused(false);
        break;
    case WindowEvent::Resized: _renderer->OnWindowResized(); break;
    case WindowEvent::Exposed: break;
    }
}

void RenderSystem::Render() {
    _drawn = false;
    if (minimised()) return;
    if (Input::AnyEventThisFrame()) RequestRedraw();
    if (_redrawOnChange && _redrawFrames == 0) return;
    _redrawFrames = std::max(0, _redrawFrames - 1);
    Draw();
    _drawn = true;
}

void RenderSystem::Draw() {
    Renderer& r = *_renderer;
    r.BeginFrame();
    const auto cameras = DrawRegistry::Cameras();
    // Cameras with a target texture draw into it first, so the screen cameras can
    // already show what they drew.
    bool screenDrawn = false;
    for (Camera* c : cameras)
        if (c->targetTexture()) c->RenderWith(r);
    r.SetTarget(nullptr);
    for (Camera* c : cameras)
        if (!c->targetTexture()) {
            c->RenderWith(r);
            screenDrawn = true;
        }
    r.SetTarget(nullptr);
    if (!screenDrawn) r.Clear(Color::Black());
    for (ScreenDrawable* d : DrawRegistry::Screen()) d->DrawScreen(r);

    r.SetTarget(nullptr);
    _drawingOverlays = true;
    const std::size_t n = _overlays.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (_overlays[i].removed || !_overlays[i].draw) continue;
        Overlay draw = _overlays[i].draw; // the list may grow while it draws
        try {
            draw(r);
        } catch (const std::exception& ex) {
            Log::Exception(std::string("Exception in an overlay: ") + ex.what());
            _overlays[i].removed = true;
        } catch (...) {
            Log::Exception("Exception in an overlay");
            _overlays[i].removed = true;
        }
        r.SetTarget(nullptr);
    }
    _drawingOverlays = false;
    std::erase_if(_overlays, [](const OverlayEntry& o) { return o.removed; });
    std::stable_sort(_overlays.begin(), _overlays.end(),
                     [](const OverlayEntry& a, const OverlayEntry& b) { return a.order < b.order; });
}

void RenderSystem::EndFrame() {
    if (_drawn && !minimised()) _renderer->Present();
    _drawn = false;
}

void RenderSystem::DrawFrame() {
    if (minimised()) return;
    Draw();
    _renderer->Present();
}

std::shared_ptr<Texture2D> RenderSystem::CaptureScreen() {
    Renderer& r = *_renderer;
    std::vector<Color> px;
    // A null source means the screen. When the read fails, the returned size is 0 × 0 and so is
    // the texture, which is how SaveScreenshot notices.
    RectInt got = r.ReadPixels(nullptr, RectInt{0, 0, r.width(), r.height()}, px);
    auto tex = std::make_shared<Texture2D>(got.width, got.height, TextureFormat::RGB24);
    tex->SetPixels(std::move(px));
    return tex;
}

bool RenderSystem::SaveScreenshot(const std::string& path) {
    if (path.empty()) {
        Log::Error("[RenderSystem.SaveScreenshot] no file name");
        return false;
    }
    // The PNG is renamed over what has the name: only a regular file may, never a
    // link (to anywhere), a device node, a pipe or a folder.
    if (PathExists(path) && !FileExists(path)) {
        Log::Error("[RenderSystem.SaveScreenshot] " + path +
                   " is not a regular file (a link, a device, a pipe or a folder); nothing written");
        return false;
    }
    auto tex = CaptureScreen();
    if (tex->width() == 0) {
        Log::Error("[RenderSystem.SaveScreenshot] the screen cannot be read");
        return false;
    }
    auto png = tex->EncodeToPNG();
    if (png.empty()) return false;
    // Only into a folder that is there: a mistyped path must not create folders.
    const std::string dir = DirectoryOf(path);
    if (!DirectoryExists(dir)) {
        Log::Error("[RenderSystem.SaveScreenshot] the folder " + dir + " does not exist");
        return false;
    }
    if (!WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()))) return false;
    Log::Info("[RenderSystem] screenshot written to " + path);
    return true;
}

} // namespace Kestrune::Engine
