#pragma once
#include "engine/core/Math.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace Kestrune::Engine {

/// A rectangle on the desktop in window-manager units (origin top left).
struct DesktopRect {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const DesktopRect&) const = default;
};

/// The decorations that the window manager puts around a window's client area.
struct WindowFrame {
    int left = 0, top = 0, right = 0, bottom = 0;
};

/// The largest client area of the aspect `aspectW : aspectH` that fits, with its
/// frame around it, inside `usable` (the display minus panels and docks), centred
/// there. The client area is at least 1 × 1.
DesktopRect FitWindowToDisplay(DesktopRect usable, WindowFrame frame, int aspectW, int aspectH);

/// How the window opens.
struct WindowSetup {
    std::string title; ///< empty: the product name (Application::SetProduct)
    /// Client size when not fitted to the display.
    int width = 540;
    int height = 960;
    /// Open at the largest `width : height` size that fits the usable area of the
    /// display, centred (instead of at `width` × `height`).
    bool fitToDisplay = false;
    bool fullscreen = false;
    bool resizable = true;
};

/// What the window reports besides pointer and keys.
enum class WindowEvent {
    CloseRequested,
    Minimised,
    Restored,
    FocusLost,
    FocusGained,
    Resized,
    Exposed,           ///< the window's picture was lost (uncovered) and wants drawing again
    EnteredBackground, ///< the app went behind others (phones)
    EnteredForeground,
};

/// The desktop platform's window: the one seam between the engine and the OS's
/// windowing and event queue (another backend, such as a phone's, implements the
/// same class in its own source file).
///
/// PollEvents turns the queue into engine input: pointer presses, moves and
/// releases (the left button or the first touch; SDL's mouse events made from
/// touches are dropped, so a tap counts once) go to Input in the screen pixels
/// that the listener maps them to, keys go to Input as KeyCodes, and everything
/// about the window goes to the listener. F11 toggles fullscreen here, as desktop
/// windows do. Main thread only.
class PlatformWindow {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void OnWindowEvent(WindowEvent event) = 0;
        /// A position in window units in screen pixels (the letterboxed picture).
        virtual Vector2 WindowToScreen(Vector2 window) const = 0;
    };

    /// Opens the window, hidden until Show; null when the video system or the window
    /// cannot start, with an error line, or with the reason in `whyNot` instead for a
    /// caller that reports it in its own words. A display that only draws off screen
    /// (SDL's "offscreen" and "dummy" drivers) is refused unless it was asked for by
    /// name (SDL_VIDEODRIVER), so that an app on a machine without a display says so
    /// instead of running invisibly. Where no Wayland compositor can be reached, SDL
    /// is not asked to try one (its client library would print a line of its own).
    static std::unique_ptr<PlatformWindow> Open(const WindowSetup& setup, std::string* whyNot = nullptr);
    ~PlatformWindow();
    PlatformWindow(const PlatformWindow&) = delete;
    PlatformWindow& operator=(const PlatformWindow&) = delete;

    SDL_Window* handle() const { return _window; }
    /// Shows the window, where the setup puts it (after its renderer is made: a
    /// renderer may remake the window it draws into, which would show twice).
    void Show();

    /// Handles every queued event.
    void PollEvents(Listener& listener);
    /// Blocks until an event is queued or `timeoutMs` have passed (a minimised
    /// window's frames use it so the app sleeps instead of spinning).
    void WaitForEvents(int timeoutMs);

    void SetFullscreen(bool fullscreen);
    void ToggleFullscreen() { SetFullscreen(!_fullscreen); }
    bool fullscreen() const { return _fullscreen; }
    bool minimised() const { return _minimised; }
    bool focused() const { return _focused; }
    /// Where the client area is on the desktop now.
    DesktopRect placement() const;

private:
    PlatformWindow() = default;
    void FitToDisplay(const WindowSetup& setup);
    void KeepPlacement();

    SDL_Window* _window = nullptr;
    WindowSetup _setup;
    bool _shown = false;
    bool _videoStarted = false;
    bool _fullscreen = false;
    bool _minimised = false;
    bool _focused = false;
    int _aspectW = 9;
    int _aspectH = 16;
    DesktopRect _wanted{};
    unsigned long long _settleUntil = 0;
    int _reapplied = 0;
    // The first finger is the pointer while it is down.
    long long _finger = 0;
    bool _fingerDown = false;
};

} // namespace Kestrune::Engine
