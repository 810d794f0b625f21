#include "engine/platform/web/WebPage.h"

#ifdef __EMSCRIPTEN__
#include "engine/platform/Log.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <utility>

namespace Kestrune::Engine::WebPage {

namespace {

std::function<void(bool)> g_visibility;
bool g_hidden = false;
std::function<bool()> g_frame;

void Hidden(bool hidden) {
    if (!g_visibility || hidden == g_hidden) return;
    g_hidden = hidden;
    g_visibility(hidden);
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    Hidden(e->hidden != 0);
    return EM_FALSE;
}

void OneFrame() {
    if (g_frame && g_frame()) return;
    emscripten_cancel_main_loop();
    g_frame = nullptr;
}

} // namespace

void WatchVisibility(std::function<void(bool hidden)> changed) {
    g_visibility = std::move(changed);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibility);
    // Closing or leaving the page: "pagehide" is the last event a phone's browser
    // reliably sends.
    EM_ASM({
        window.addEventListener(
            "pagehide", function() { Module["_kestrune_web_page_hide"](); });
    });
}

void RunFrames(std::function<bool()> frame) {
    g_frame = std::move(frame);
    // 0 frames per second: the page's animation frames, which also stop while the
    // page is hidden. Not an endless loop: this returns and the frames come later.
    emscripten_set_main_loop(&OneFrame, 0, EM_FALSE);
}

void Announce(const char* what) {
    EM_ASM(
        {
            if (Module["onKestrune"]) Module["onKestrune"](UTF8ToString($0), performance.now());
        },
        what);
}

extern "C" EMSCRIPTEN_KEEPALIVE void kestrune_web_page_hide() { Hidden(true); }

} // namespace Kestrune::Engine::WebPage

#else

namespace Kestrune::Engine::WebPage {
void WatchVisibility(std::function<void(bool)>) {}
void RunFrames(std::function<bool()> frame) {
    while (frame && frame()) {}
}
void Announce(const char*) {}
} // namespace Kestrune::Engine::WebPage

#endif
