#include "framework/core/WebApp.h"

#ifdef __EMSCRIPTEN__
#include "engine/core/SceneManager.h"
#include "engine/loop/Host.h"
#include "engine/loop/Time.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/web/WebPage.h"
#include "engine/platform/web/WebStorage.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/WindowRenderer.h"
#include "framework/core/AppCallbacks.h"
#include "sdk/ads/AdMediation.h"
#include "sdk/ads/AdNetworkOverlay.h"
#include "sdk/ads/SimulatedAdNetwork.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kestrune::Core {

using namespace Engine;

namespace {

constexpr const char* kAssetsDir = "/assets"; // the preloaded package

/// Frame costs in the page's milliseconds: the whole frame as the page runs it
/// (simulation, drawing, handing the picture to the browser).
struct FrameStats {
    std::vector<double> ms;
    void Add(double v) { ms.push_back(v); }
    nlohmann::json Summary() const {
        if (ms.empty()) return {{"frames", 0}};
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        double sum = 0;
        for (double v : s) sum += v;
        return {{"frames", s.size()},
                {"meanMs", sum / static_cast<double>(s.size())},
                {"medianMs", s[s.size() / 2]},
                {"p90Ms", s[s.size() * 9 / 10]}};
    }
};

struct Page {
    GameSetup setup;
    std::vector<std::string> args;
    std::unique_ptr<AppState> app;
    FrameStats stats;
    bool announcedFirst = false;
    bool announcedTimed = false;
    bool running = false;
};

Page* g_page = nullptr; // lives as long as the page

bool Frame() {
    Page& page = *g_page;
    const double begin = emscripten_get_now();
    const AppResult result = AppIterate(*page.app);
    // A save in this frame is complete in memory: now it may go to IndexedDB.
    WebStorage::SyncIfChanged();
    page.stats.Add(emscripten_get_now() - begin);

    const int scene = SceneManager::activeSceneBuildIndex();
    if (!page.announcedFirst && scene == page.setup.firstScene) {
        page.announcedFirst = true;
        WebPage::Announce("loading-first-frame");
    }
    if (!page.announcedTimed && scene == page.setup.timedScene) {
        page.announcedTimed = true;
        WebPage::Announce("game-first-frame");
    }
    if (result == AppResult::Continue) return true;
    page.running = false;
    // Read before the quit step, which may let the runtime go.
    const bool givenLength = page.app->hasRuntime() && page.app->runtime().config().frames > 0;
    AppQuit(*page.app, result);
    WebStorage::SyncNow();
    // A run of a given length ends where the tests read it; a player's QUIT GAME
    // hands the page over to the page (which must not leave a still picture).
    WebPage::Announce(givenLength ? "stopped" : "quit");
    return false;
}

void Start() {
    Page& page = *g_page;
    Paths::SetAssetsPath(kAssetsDir);
    std::vector<const char*> argv;
    for (const std::string& a : page.args) argv.push_back(a.c_str());
    AppResult result = AppResult::Failure;
    try {
        result = AppInit(page.app, page.setup, static_cast<int>(argv.size()), argv.data());
    } catch (const std::exception& e) {
        Log::Exception(std::string("[web] the game cannot start: ") + e.what());
    }
    if (result != AppResult::Continue) {
        // A bad option in the page's address: AppInit has said which on the console.
        Log::Error("[web] the game did not start; see the line above");
        WebPage::Announce("failed");
        return;
    }
    page.running = true;
    WebPage::WatchVisibility([](bool hold) {
        if (!g_page || !g_page->app) return;
        AppEvent(*g_page->app, hold ? AppEventType::Background : AppEventType::Foreground);
        // The page may be closed without another word: what the pause saved must
        // reach IndexedDB now.
        if (hold) WebStorage::SyncNow();
    });
    WebPage::RebuildOnContextLoss([] {
        if (!g_page || !g_page->app || !g_page->app->hasRuntime()) return false;
        RenderSystem* render = g_page->app->runtime().render();
        return render && render->RecreateRenderer();
    });
    WebPage::Announce("ready");
    WebPage::RunFrames(&Frame);
}

WindowRenderer* PageWindow() {
    if (!g_page || !g_page->app || !g_page->app->hasRuntime()) return nullptr;
    RenderSystem* render = g_page->app->runtime().render();
    return render ? dynamic_cast<WindowRenderer*>(&render->renderer()) : nullptr;
}

/// Where a point of the game's screen is on the page, in CSS pixels of the canvas.
nlohmann::json PagePoint(std::optional<Vector2> screen) {
    WindowRenderer* window = PageWindow();
    if (!screen || !window) return nullptr;
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(window->window(), &winW, &winH);
    // The canvas's pixels (the renderer's output size would be its bound target's).
    SDL_GL_GetDrawableSize(window->window(), &outW, &outH);
    if (outW <= 0 || outH <= 0) return nullptr;
    const RectInt box = window->letterbox();
    const double sx = static_cast<double>(winW) / outW, sy = static_cast<double>(winH) / outH;
    return {(screen->x + box.x) * sx, (screen->y + box.y) * sy};
}

/// The game's picture on the page (inside the black bars), in CSS pixels.
nlohmann::json PictureBox() {
    auto top = PagePoint(Vector2{0.f, 0.f});
    auto bottom = PagePoint(Vector2{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
    if (top.is_null() || bottom.is_null()) return nullptr;
    return {{"x", top[0]},
            {"y", top[1]},
            {"w", bottom[0].get<double>() - top[0].get<double>()},
            {"h", bottom[1].get<double>() - top[1].get<double>()}};
}

} // namespace

int RunWebApp(int argc, char** argv, GameSetup setup) {
    UseUserLocale();
    g_page = new Page();
    g_page->setup = std::move(setup);
    g_page->args.assign(argv, argv + argc);
    // Nothing may read the data folder before IndexedDB has filled it.
    const std::string dataDir = "/" + AppState::ProgramOf(g_page->setup); // IndexedDB-backed
    Paths::SetPersistentDataPath(dataDir);
    WebStorage::Mount(dataDir, [](bool) { Start(); });
    return 0;
}

} // namespace Kestrune::Core

using namespace Kestrune;
using namespace Kestrune::Core;

extern "C" {

/// The game's state and the page positions of its controls, as JSON (for the
/// browser tests and the measurements).
EMSCRIPTEN_KEEPALIVE const char* kestrune_web_state() {
    static std::string text;
    nlohmann::ordered_json out;
    if (!g_page || !g_page->app || !g_page->app->hasRuntime()) {
        out["started"] = false;
        text = out.dump();
        return text.c_str();
    }
    AppState& app = *g_page->app;
    out["started"] = true;
    out["running"] = g_page->running;
    out["frames"] = Time::frameCount();
    out["scene"] = SceneManager::activeSceneBuildIndex();
    out["paused"] = app.runtime().host().paused();
    out["syncs"] = WebStorage::SyncsDone();
    out["syncsFailed"] = WebStorage::SyncsFailed();
    out["syncPending"] = WebStorage::SyncPending();
    out["storageMemoryOnly"] = WebStorage::MemoryOnly();
    if (auto* render = app.runtime().render()) out["inputBlocked"] = render->InputBlocked();
    out["picture"] = PictureBox();
    out["dpr"] = emscripten_get_device_pixel_ratio();
    if (WindowRenderer* window = PageWindow()) {
        int winW = 0, winH = 0, outW = 0, outH = 0;
        SDL_GetWindowSize(window->window(), &winW, &winH);
        SDL_GL_GetDrawableSize(window->window(), &outW, &outH);
        const RectInt b = window->letterbox();
        out["canvas"] = {{"window", {winW, winH}},
                         {"output", {outW, outH}},
                         {"letterbox", {b.x, b.y, b.width, b.height}},
                         {"screen", {Screen::width(), Screen::height()}}};
    }
    const auto ad = Sdk::AdMediation::Simulated().fullScreen();
    out["adShowing"] = ad.showing;
    out["adFormat"] = ad.showing ? (ad.format == Sdk::AdFormat::Rewarded ? "rewarded" : "interstitial") : "";
    out["adClosable"] = ad.closable;
    nlohmann::ordered_json targets = nlohmann::ordered_json::object();
    if (g_page->setup.pageState) {
        g_page->setup.pageState(app, out);
        if (out.contains("targets") && out["targets"].is_object()) targets = out["targets"];
    }
    // The game names its controls in screen pixels; the page's script taps page points.
    for (auto& [name, point] : targets.items())
        point = point.is_array() && point.size() == 2 ? PagePoint(Vector2{point[0].get<float>(), point[1].get<float>()})
                                                      : nlohmann::json(nullptr);
    if (ad.showing && ad.closable) {
        Rect close = Sdk::AdNetworkOverlay::CloseRect(Screen::width(), Screen::height());
        targets["adClose"] = PagePoint(Vector2{close.x + close.width * 0.5f, close.y + close.height * 0.5f});
    }
    out["targets"] = targets;
    out["frameStats"] = g_page->stats.Summary();
    text = out.dump();
    return text.c_str();
}

/// Starts a new window of frame costs (measurements).
EMSCRIPTEN_KEEPALIVE void kestrune_web_reset_stats() {
    if (g_page) g_page->stats.ms.clear();
}
}

#endif
