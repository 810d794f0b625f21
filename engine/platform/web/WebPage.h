#pragma once
#include <functional>

namespace Kestrune::Engine::WebPage {

/// The page's lifecycle as the application's: `hold(true)` when the page is hidden
/// (another tab, another app, the screen off) or closed, when its WebGL context is
/// lost, or when the page's own card covers the canvas (kestrune_web_cover);
/// `hold(false)` when the context comes back or the card goes and nothing else holds
/// the game. Showing a hidden page again sends nothing: the game stays paused, its
/// pause panel up, until the player resumes it. A hidden page may be closed without
/// another word: what `hold(true)` saves must reach the persistent folder at once
/// (WebStorage::SyncNow). Outside a browser build: nothing.
void WatchVisibility(std::function<void(bool hold)> changed);

/// Runs `frame` once per animation frame of the page (the browser's own pacing)
/// until it returns false. Returns at once; the frames come from the event loop.
void RunFrames(std::function<bool()> frame);

/// When the page's WebGL context is lost (a GPU reset, a long stay in the
/// background) the game is held with its state kept (WatchVisibility); when the
/// browser gives it back, `rebuild` makes the drawing anew (renderer and textures)
/// and the game goes on unless something else still holds it.
void RebuildOnContextLoss(std::function<bool()> rebuild);

/// Tells the page's script about a moment of start-up ("loading-first-frame",
/// "game-first-frame", "ready"), with the page's clock in milliseconds.
void Announce(const char* what);

} // namespace Kestrune::Engine::WebPage
