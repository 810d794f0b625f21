#pragma once
#include <functional>

namespace Kestrune::Engine::WebPage {

/// The page's lifecycle as the application's: `changed(true)` when the page is
/// hidden (another tab, another app, the screen off) or closed, `changed(false)`
/// when it shows again. A hidden page may be closed without another word: what
/// `changed(true)` saves must reach the persistent folder at once
/// (WebStorage::SyncNow). Outside a browser build: nothing.
void WatchVisibility(std::function<void(bool hidden)> changed);

/// Runs `frame` once per animation frame of the page (the browser's own pacing)
/// until it returns false. Returns at once; the frames come from the event loop.
void RunFrames(std::function<bool()> frame);

/// Tells the page's script about a moment of start-up ("loading-first-frame",
/// "game-first-frame", "ready"), with the page's clock in milliseconds.
void Announce(const char* what);

} // namespace Kestrune::Engine::WebPage
