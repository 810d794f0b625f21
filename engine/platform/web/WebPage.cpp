#include "engine/platform/web/WebPage.h"

#ifdef __EMSCRIPTEN__
#include "engine/platform/Log.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <utility>

namespace Kestrune::Engine::WebPage {

namespace {

std::function<void(bool)> g_hold;
std::function<bool()> g_frame;
std::function<bool()> g_rebuild;
// What holds the game still besides the page being hidden: the drawing context
// lost, the page's own card over the canvas. The game goes on when all are gone.
bool g_contextLost = false;
bool g_covered = false;
bool g_hidden = false;

void Hold(bool hold) {
    if (!g_hold) return;
    if (!hold && (g_contextLost || g_covered || g_hidden)) return;
    g_hold(hold);
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    g_hidden = e->hidden != 0;
    // Back on the page the game stays paused, its pause panel up: the player goes on
    // with RESUME when ready, as on a phone app (and the window's lost focus may not
    // come back with the page anyway).
    if (g_hidden) Hold(true);
    return EM_FALSE;
}

void OneFrame() {
    if (g_frame && g_frame()) return;
    emscripten_cancel_main_loop();
    g_frame = nullptr;
}

} // namespace

void WatchVisibility(std::function<void(bool hold)> changed) {
    g_hold = std::move(changed);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibility);
    // Closing or leaving the page: "pagehide" is the last event a phone's browser
    // reliably sends.
    // JavaScript: clang-format would break it.
    // clang-format off
    EM_ASM({
        window.addEventListener(
            "pagehide", function() { Module["_kestrune_web_page_hide"](); });
    });
    // clang-format on
}

void RunFrames(std::function<bool()> frame) {
    g_frame = std::move(frame);
    // 0 frames per second: the page's animation frames, which also stop while the
    // page is hidden. Not an endless loop: this returns and the frames come later.
    emscripten_set_main_loop(&OneFrame, 0, EM_FALSE);
}

void RebuildOnContextLoss(std::function<bool()> rebuild) {
    g_rebuild = std::move(rebuild);
    // JavaScript: clang-format would break it.
    // clang-format off
    EM_ASM({
        var canvas = Module["canvas"];
        if (!canvas) return;
        // Without preventDefault the browser never gives the context back.
        canvas.addEventListener(
            "webglcontextlost", function(e) {
                e.preventDefault();
                Module["_kestrune_web_context_lost"]();
            },
            false);
        canvas.addEventListener(
            "webglcontextrestored", function() {
                // Deleting the old GL context drops every html5 handler on the canvas
                // (SDL's touch, mouse and keys) along with it; they must stay.
                var drop = JSEvents.removeAllHandlersOnTarget;
                JSEvents.removeAllHandlersOnTarget = function() {};
                try {
                    Module["_kestrune_web_context_restored"]();
                } finally {
                    JSEvents.removeAllHandlersOnTarget = drop;
                }
            },
            false);
    });
    // clang-format on
}

void Announce(const char* what) {
    // JavaScript: clang-format would break it.
    // clang-format off
    EM_ASM(
        {
            if (Module["onKestrune"]) Module["onKestrune"](UTF8ToString($0), performance.now());
        },
        what);
    // clang-format on
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void kestrune_web_page_hide() { Hold(true); }

EMSCRIPTEN_KEEPALIVE void kestrune_web_context_lost() {
    Log::Warning("[web] the WebGL context is lost; the game waits for it");
    g_contextLost = true;
    Hold(true);
    Announce("context-lost");
}

EMSCRIPTEN_KEEPALIVE void kestrune_web_context_restored() {
    const bool rebuilt = g_rebuild && g_rebuild();
    if (!rebuilt) {
        Log::Error("[web] the drawing could not be rebuilt after the WebGL context came back");
        Announce("context-failed");
        return;
    }
    Log::Info("[web] the WebGL context is back; renderer and textures rebuilt");
    g_contextLost = false;
    Hold(false);
    Announce("context-restored");
}

/// The page's card over the canvas (turn the phone upright) holds the game still.
EMSCRIPTEN_KEEPALIVE void kestrune_web_cover(int covered) {
    g_covered = covered != 0;
    Hold(g_covered);
}
}

} // namespace Kestrune::Engine::WebPage

#else

namespace Kestrune::Engine::WebPage {
void WatchVisibility(std::function<void(bool)>) {}
void RunFrames(std::function<bool()> frame) {
    while (frame && frame()) {}
}
void RebuildOnContextLoss(std::function<bool()>) {}
void Announce(const char*) {}
} // namespace Kestrune::Engine::WebPage

#endif
