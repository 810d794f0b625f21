#pragma once
#include <functional>

namespace Kestrune::Engine {
class Host;
}

namespace Kestrune::Engine::WebPage {

/// The page's lifecycle as the application's: when the page is hidden (another
/// tab, another app, the screen off) or closed, `host` is paused, the prefs are
/// saved and the persistent folder is written back; when it shows again the host
/// stays paused (the game's pause panel resumes it). The host must outlive the page.
/// Outside a browser build: nothing.
void PauseWithVisibility(Host& host);

/// Runs `frame` once per animation frame of the page (the browser's own pacing)
/// until it returns false. Returns at once; the frames come from the event loop.
void RunFrames(std::function<bool()> frame);

/// When the page's WebGL context is lost (a GPU reset, a long stay in the
/// background) the host pauses with its state kept; when the browser gives it back,
/// `rebuild` makes the drawing anew (renderer and textures) and the host goes on.
/// The page's own card over the canvas (kestrune_web_cover) pauses it likewise.
void RebuildOnContextLoss(std::function<bool()> rebuild);

/// Tells the page's script about a moment of start-up ("loading-first-frame",
/// "game-first-frame", "ready"), with the page's clock in milliseconds.
void Announce(const char* what);

} // namespace Kestrune::Engine::WebPage
