/*
 * Opens the app's SDL window, sizes and places it on the desktop, and turns SDL's event queue into
 * engine input and window notices. Open starts the video subsystem, turns down drivers that show
 * nothing and creates the window hidden. Show then reveals it, fits it again with its real frame
 * and goes fullscreen if the setup asks for it. After that PollEvents feeds keys and pointer to
 * Input and window changes to the listener, while KeepPlacement uses the rectangle and deadline
 * stored by FitToDisplay to put the window back if it is moved early on.
 */
#include "engine/platform/PlatformWindow.h"

#include "engine/platform/Input.h"
#include "engine/platform/Log.h"
#include "engine/platform/Product.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace Kestrune::Engine {

// Tries the full available width first and falls back to the full height when the result is too
// tall. With a usable area of 1920x1080 at 0,0, a frame top of 32 and the aspect 540:960, the
// available area is 1920x1048; the full width would need a height of 3413, so the height becomes
// 1048 and the width 589, placed at x 665, y 32.
DesktopRect FitWindowToDisplay(DesktopRect usable, WindowFrame frame, int aspectW, int aspectH) {
    // Clamping to 1 keeps the divisions below from dividing by zero.
    aspectW = std::max(aspectW, 1);
    aspectH = std::max(aspectH, 1);
    const int availW = std::max(1, usable.width - frame.left - frame.right);
    const int availH = std::max(1, usable.height - frame.top - frame.bottom);
    // The products are taken in 64 bits, since a pixel size times an aspect term can exceed an
    // int.
    long long w = availW;
    long long h = w * aspectH / aspectW;
    if (h > availH) {
        h = availH;
        w = h * aspectW / aspectH;
    }
    // An extreme aspect can round a side down to 0: 1:1000 in 100x100 gives a width of 100 * 1 /
    // 1000 = 0, raised here to 1.
    w = std::max(w, 1LL);
    h = std::max(h, 1LL);
    DesktopRect r;
    r.width = static_cast<int>(w);
    r.height = static_cast<int>(h);
    // The position is that of the client area, so the frame's left and top are added before the
    // leftover space is halved.
    r.x = usable.x + frame.left + (availW - r.width) / 2;
    r.y = usable.y + frame.top + (availH - r.height) / 2;
    return r;
}

namespace {

// Maps ranges by distance from their first key, which needs the KeyCode values of letters, digits
// and function keys to be consecutive. Keypad digits and Enter share the codes of the main keys; a
// key without a mapping gives nullopt, and PollEvents drops it.
std::optional<KeyCode> KeyOf(SDL_Keycode key) {
    auto offset = [](KeyCode first, int by) { return static_cast<KeyCode>(static_cast<int>(first) + by); };
    if (key >= SDLK_a && key <= SDLK_z) return offset(KeyCode::A, key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return offset(KeyCode::Alpha0, key - SDLK_0);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return offset(KeyCode::Alpha1, key - SDLK_KP_1);
    if (key >= SDLK_F1 && key <= SDLK_F12) return offset(KeyCode::F1, key - SDLK_F1);
    switch (key) {
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_UP: return KeyCode::Up;
    case SDLK_DOWN: return KeyCode::Down;
    case SDLK_LEFT: return KeyCode::Left;
    case SDLK_RIGHT: return KeyCode::Right;
    // SDL numbers keypad 0 after keypad 9, so it cannot join the range that starts at keypad 1.
    case SDLK_KP_0: return KeyCode::Alpha0;
    default: return std::nullopt;
    }
}

// Drivers that open "windows" nobody can see.
bool IsInvisibleDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

constexpr const char* kNoDisplay = "no display to open a window on";

#ifndef __EMSCRIPTEN__
// A compositor's socket is found through XDG_RUNTIME_DIR, or named by a full path.
bool WaylandReachable() {
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    // Only the environment is looked at, no connection is tried. An empty XDG_RUNTIME_DIR counts
    // as unset, and a WAYLAND_DISPLAY that is a bare name is not enough without it.
    return (runtimeDir && *runtimeDir) || (display && display[0] == '/');
}

// SDL's own order of its drivers that show something, without Wayland.
std::string VisibleDriversButWayland() {
    // Comma-separated, the form in which the driver hint takes several names to try in turn. Stays
    // empty when SDL was built with no other visible driver.
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || IsInvisibleDriver(name) || std::strcmp(name, "wayland") == 0) continue;
        if (!list.empty()) list += ',';
        list += name;
    }
    return list;
}
#endif

bool AskedFor(const char* driver) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER); // the environment variable counts too
    // A substring match, because the hint may be a list: "x11,offscreen" counts as asking for
    // "offscreen".
    return asked && driver && std::strstr(asked, driver) != nullptr;
}

DesktopRect UsableArea(int display) {
    SDL_Rect r{};
    // Falls back to the whole display when the usable area is unknown or empty.
    if (SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) SDL_GetDisplayBounds(display, &r);
    return {r.x, r.y, r.w, r.h};
}

} // namespace

std::unique_ptr<PlatformWindow> PlatformWindow::Open(const WindowSetup& setup, std::string* whyNot) {
    // The reason goes either to the caller or to the log, not to both.
    auto refuse = [whyNot](const std::string& why) -> std::unique_ptr<PlatformWindow> {
        if (whyNot)
            *whyNot = why;
        else
            Log::Error("[PlatformWindow] " + why);
        return nullptr;
    };
    // Made before anything can fail, so that each early return lets the destructor undo just what
    // has been started.
    std::unique_ptr<PlatformWindow> w(new PlatformWindow());
    bool ownList = false;
#ifndef __EMSCRIPTEN__
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if ((!asked || !*asked) && !WaylandReachable()) {
        const std::string list = VisibleDriversButWayland();
        if (list.empty()) return refuse(kNoDisplay);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, list.c_str());
        ownList = true;
    }
#endif
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
#ifndef __EMSCRIPTEN__
    // The hint is only needed while SDL picks its driver. Resetting it straight away keeps the
    // list made here from being taken for a request by the user, for example in AskedFor below.
    if (ownList) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
#endif
    if (!started)
        return refuse(ownList ? std::string(kNoDisplay) + " (" + SDL_GetError() + ")"
                              : std::string("SDL video cannot start: ") + SDL_GetError());
    // From here on the destructor owes SDL a matching quit, also when a later step refuses.
    w->_videoStarted = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (IsInvisibleDriver(driver) && !AskedFor(driver))
        return refuse(std::string(kNoDisplay) + " (SDL fell back to its \"" + driver +
                      "\" video driver, which shows nothing)");
    w->_aspectW = setup.width > 0 ? setup.width : 540;
    w->_aspectH = setup.height > 0 ? setup.height : 960;
    Uint32 flags = SDL_WINDOW_HIDDEN | (setup.resizable ? SDL_WINDOW_RESIZABLE : 0);
#ifdef __EMSCRIPTEN__
    // A page's canvas takes the size its style gives it, in device pixels, so that
    // text is as sharp as the phone's screen; input stays in CSS pixels.
    flags |= SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    const std::string title = setup.title.empty() ? Product::Name() : setup.title;
    w->_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w->_aspectW,
                                  w->_aspectH, flags);
    if (!w->_window) return refuse(std::string("cannot open the window: ") + SDL_GetError());
    // Kept as a copy because Show needs the setup again, after the caller's own may be gone.
    w->_setup = setup;
#ifdef __EMSCRIPTEN__
    // No desktop to fit: the page's layout sizes the canvas.
    w->_setup.fitToDisplay = false;
    w->_setup.fullscreen = false;
#endif
    // The window is still hidden, so this pass works with an assumed title bar; Show repeats it
    // with the measured frame.
    if (w->_setup.fitToDisplay) w->FitToDisplay(w->_setup);
    return w;
}

void PlatformWindow::Show() {
    if (_shown) return;
    _shown = true;
    SDL_ShowWindow(_window);
    if (_setup.fitToDisplay) FitToDisplay(_setup); // again, now that the frame is known
    // Read from SDL's flags so that focused() is right before PollEvents has handled a focus
    // event.
    _focused = (SDL_GetWindowFlags(_window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    // Comes after the fitting, which sets a windowed size and position.
    if (_setup.fullscreen) SetFullscreen(true);
}

void PlatformWindow::FitToDisplay(const WindowSetup& setup) {
    // SDL gives a negative index on failure; the first display is used then.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(_window));
    WindowFrame frame;
    const bool shown = (SDL_GetWindowFlags(_window) & SDL_WINDOW_SHOWN) != 0;
    if (shown) {
        // The window manager sets the frame's size soon after it maps the window.
        // Without a window manager there is no frame, and the wait ends after 150 ms.
        for (int tries = 0; tries < 15; ++tries) {
            int top = 0, left = 0, bottom = 0, right = 0;
            if (SDL_GetWindowBordersSize(_window, &top, &left, &bottom, &right) != 0) break; // the platform cannot tell
            if ((top | left | bottom | right) != 0) {
                // SDL reports top, left, bottom, right, while WindowFrame holds left, top, right,
                // bottom.
                frame = {left, top, right, bottom};
                break;
            }
            // Lets SDL take in the window manager's messages, from which the frame size comes; the
            // events stay queued for PollEvents.
            SDL_PumpEvents();
            SDL_Delay(10);
        }
    } else {
        frame.top = 32; // a title bar, until the real frame is known
    }
    const DesktopRect usable = UsableArea(display);
    const DesktopRect fit = FitWindowToDisplay(usable, frame, setup.width, setup.height);
    SDL_SetWindowSize(_window, fit.width, fit.height);
    SDL_SetWindowPosition(_window, fit.x, fit.y);
    _wanted = fit;
    // A window manager may still place the new window its own way; PollEvents puts
    // it back where it was asked to be during this time.
    _settleUntil = SDL_GetTicks64() + 1500;
    if (shown)
        Log::Info("[PlatformWindow] usable display " + std::to_string(usable.width) + "x" +
                  std::to_string(usable.height) + " at " + std::to_string(usable.x) + "," + std::to_string(usable.y) +
                  ", frame top " + std::to_string(frame.top) + ": window " + std::to_string(fit.width) + "x" +
                  std::to_string(fit.height) + " at " + std::to_string(fit.x) + "," + std::to_string(fit.y));
}

PlatformWindow::~PlatformWindow() {
    // The window must go before the video subsystem that owns it. Both checks matter for an object
    // that Open gave up on halfway.
    if (_window) SDL_DestroyWindow(_window);
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

DesktopRect PlatformWindow::placement() const {
    DesktopRect r;
    SDL_GetWindowPosition(_window, &r.x, &r.y);
    SDL_GetWindowSize(_window, &r.width, &r.height);
    return r;
}

void PlatformWindow::SetFullscreen(bool fullscreen) {
    // Uses the desktop's own resolution instead of switching the display mode. On failure
    // _fullscreen keeps its value, so the next toggle tries the same change again.
    if (SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("[PlatformWindow] cannot switch fullscreen: ") + SDL_GetError());
        return;
    }
    _fullscreen = fullscreen;
}

void PlatformWindow::KeepPlacement() {
    // Does nothing if the window was never fitted (the wanted width is still 0), in fullscreen, or
    // after the 1500 ms settling time. The limit of three corrections, counted over the window's
    // whole life, ends a tug of war with a window manager that insists on its own placement.
    if (_wanted.width <= 0 || _fullscreen || _reapplied >= 3 || SDL_GetTicks64() > _settleUntil) return;
    if (placement() == _wanted) return;
    ++_reapplied;
    SDL_SetWindowSize(_window, _wanted.width, _wanted.height);
    SDL_SetWindowPosition(_window, _wanted.x, _wanted.y);
}

// With a null event SDL leaves what arrived in the queue, so the next PollEvents still handles it.
void PlatformWindow::WaitForEvents(int timeoutMs) { SDL_WaitEventTimeout(nullptr, timeoutMs); }

void PlatformWindow::PollEvents(Listener& listener) {
    auto screen = [&listener](float x, float y) { return listener.WindowToScreen({x, y}); };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: listener.OnWindowEvent(WindowEvent::CloseRequested); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            // SDL also sends SDL_QUIT when the last window is closed, so one click can report
            // CloseRequested twice; listeners must cope with that.
            case SDL_WINDOWEVENT_CLOSE: listener.OnWindowEvent(WindowEvent::CloseRequested); break;
            case SDL_WINDOWEVENT_MINIMIZED:
                if (!_minimised) {
                    _minimised = true;
                    listener.OnWindowEvent(WindowEvent::Minimised);
                }
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                // Maximising a window that was not minimised is no restore, so Restored is
                // reported only after a Minimised.
                if (_minimised) {
                    _minimised = false;
                    listener.OnWindowEvent(WindowEvent::Restored);
                }
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // Set before the listener is called, so that focused() already agrees with the
                // event.
                _focused = false;
                listener.OnWindowEvent(WindowEvent::FocusLost);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                _focused = true;
                listener.OnWindowEvent(WindowEvent::FocusGained);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                // Runs before the listener hears of the change. Its own correction queues further
                // events, and the comparison with the wanted rectangle stops the cycle once they
                // match.
                KeepPlacement();
                listener.OnWindowEvent(WindowEvent::Resized);
                break;
            case SDL_WINDOWEVENT_MOVED: KeepPlacement(); break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED: listener.OnWindowEvent(WindowEvent::Exposed); break;
            default: break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND: listener.OnWindowEvent(WindowEvent::EnteredBackground); break;
        case SDL_APP_DIDENTERFOREGROUND: listener.OnWindowEvent(WindowEvent::EnteredForeground); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat of a held key is dropped, so Input gets one press and one release.
            if (e.key.repeat) break;
            const auto key = KeyOf(e.key.keysym.sym);
            if (!key) break;
            const bool down = e.type == SDL_KEYDOWN;
            Input::FeedKey(*key, down);
            if (down && *key == KeyCode::F11) ToggleFullscreen();
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Input::FeedDown(screen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Input::FeedUp(screen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                Input::FeedMove(screen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The first finger down becomes the pointer, and events of other fingers are ignored
            // until it lifts. A second finger still held then does not take over; it must be
            // pressed anew.
            if (e.type == SDL_FINGERDOWN && !_fingerDown) {
                _fingerDown = true;
                _finger = static_cast<long long>(e.tfinger.fingerId);
            }
            if (!_fingerDown || static_cast<long long>(e.tfinger.fingerId) != _finger) break;
            int w = 0, h = 0;
            if (SDL_Window* window = SDL_GetWindowFromID(e.tfinger.windowID)) SDL_GetWindowSize(window, &w, &h);
            // SDL gives touches as fractions of the window, so they are scaled to window units
            // first: 0.25 across a width of 540 is 135.
            const Vector2 p = screen(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h));
            if (e.type == SDL_FINGERDOWN)
                Input::FeedDown(p);
            else if (e.type == SDL_FINGERMOTION)
                Input::FeedMove(p);
            else {
                Input::FeedUp(p);
                _fingerDown = false;
            }
            break;
        }
        default: break;
        }
    }
}

} // namespace Kestrune::Engine
