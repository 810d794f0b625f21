// kestrune in a browser page: the same runtime as the desktop window, one frame per
// animation frame of the page. The page's script passes the options (from its
// address) as arguments and reads the game's state through the exported functions.
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/loop/Time.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/web/WebPage.h"
#include "engine/platform/web/WebStorage.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/WindowRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/ads/AdManager.h"
#include "framework/core/User.h"
#include "game/BallLoad.h"
#include "game/BallSpawner.h"
#include "game/GameManager.h"
#include "game/GameRuntime.h"
#include "game/GameScene.h"
#include "game/GameSetup.h"
#include "sdk/ads/AdMediation.h"
#include "sdk/ads/AdNetworkOverlay.h"
#include "sdk/ads/SimulatedAdNetwork.h"

#include <SDL.h>
#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <locale>
#include <memory>
#include <string>
#include <vector>

using namespace Kestrune;
using namespace Kestrune::Engine;

namespace {

constexpr const char* kDataDir = "/kestrune"; // IndexedDB-backed
constexpr const char* kAssetsDir = "/assets"; // the preloaded package

struct WebOptions {
    Game::RunConfig run;
    int benchBalls = -1; ///< >= 0: keep this many balls in play from the game scene on
};

/// Arguments as the page gives them: --seed S, --fixed-clock, --frames N, --bot,
/// --bot-gauge V, --bot-continue yes|no, --ads-off, --bench-balls N, --touch-screen. A bad one is
/// logged and skipped; the game still starts.
WebOptions ParseArguments(int argc, char** argv) {
    WebOptions o;
    o.run.headless = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        auto number = [&](long long fallback) {
            std::string v = value();
            char* end = nullptr;
            long long n = std::strtoll(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0') {
                Log::Warning("[web] bad value for " + a + ": " + v);
                return fallback;
            }
            return n;
        };
        if (a == "--seed")
            o.run.seed = static_cast<std::uint32_t>(number(o.run.seed));
        else if (a == "--fixed-clock")
            o.run.fixedClock = true;
        else if (a == "--frames")
            o.run.frames = number(0);
        else if (a == "--bot")
            o.run.bot = true;
        else if (a == "--bot-gauge")
            o.run.botGauge = std::clamp(static_cast<float>(std::atof(value().c_str())), 0.f, 1.f);
        else if (a == "--bot-continue")
            o.run.botContinue = value() != "no";
        else if (a == "--ads-off")
            o.run.adsOff = true;
        else if (a == "--bench-balls")
            o.benchBalls = static_cast<int>(number(-1));
        else if (a == "--touch-screen") // from the page: no keyboard, so no key hints
            o.run.keyHints = false;
        else
            Log::Warning("[web] unknown option " + a);
    }
    return o;
}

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

struct App {
    WebOptions options;
    std::unique_ptr<Game::GameRuntime> runtime;
    FrameStats stats;
    bool announcedLoading = false;
    bool announcedGame = false;
    bool benchStarted = false;
    bool running = true;
};

App* g_app = nullptr;

bool Frame() {
    App& app = *g_app;
    const double begin = emscripten_get_now();
    if (app.benchStarted) Game::KeepBalls(app.options.benchBalls);
    const bool more = app.runtime->Step();
    // A save in this frame is complete in memory: now it may go to IndexedDB.
    WebStorage::SyncIfChanged();
    app.stats.Add(emscripten_get_now() - begin);

    const int scene = SceneManager::activeSceneBuildIndex();
    if (!app.announcedLoading && scene == Game::kLoadingSceneIndex) {
        app.announcedLoading = true;
        WebPage::Announce("loading-first-frame");
    }
    if (!app.announcedGame && scene == Game::kGameSceneIndex) {
        app.announcedGame = true;
        WebPage::Announce("game-first-frame");
    }
    if (app.options.benchBalls >= 0 && !app.benchStarted && scene == Game::kGameSceneIndex &&
        Game::GameManager::instance) {
        Game::BeginBallLoad();
        app.benchStarted = true;
    }
    if (!more) {
        app.running = false;
        Prefs::Save();
        WebStorage::SyncNow();
        // A run of a given length ends where the tests read it; a player's QUIT GAME
        // hands the page over to the page (which must not leave a still picture).
        WebPage::Announce(app.options.run.frames > 0 ? "stopped" : "quit");
    }
    return more;
}

void Start(const WebOptions& options) {
    Paths::SetPersistentDataPath(kDataDir);
    Paths::SetAssetsPath(kAssetsDir);
    g_app = new App(); // lives as long as the page
    g_app->options = options;
    try {
        g_app->runtime = std::make_unique<Game::GameRuntime>(options.run);
    } catch (const std::exception& e) {
        Log::Exception(std::string("[web] the game cannot start: ") + e.what());
        WebPage::Announce("failed");
        return;
    }
    g_app->runtime->Start(Game::kLoadingSceneIndex);
    WebPage::PauseWithVisibility(g_app->runtime->host());
    WebPage::RebuildOnContextLoss([] {
        Engine::RenderSystem* render = g_app->runtime->render();
        return render && render->RecreateRenderer();
    });
    WebPage::Announce("ready");
    WebPage::RunFrames(&Frame);
}

/// Where a point of the game's screen is on the page, in CSS pixels of the canvas.
nlohmann::json PagePoint(std::optional<Vector2> screen) {
    if (!screen || !g_app || !g_app->runtime->render()) return nullptr;
    auto* window = dynamic_cast<WindowRenderer*>(&g_app->runtime->render()->renderer());
    if (!window) return nullptr;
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

std::string TextOf(GameObject* o) {
    auto* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text() : std::string();
}

std::optional<Vector2> CenterOf(GameObject* o) {
    if (!o || !o->activeInHierarchy()) return std::nullopt;
    auto* rt = o->GetComponent<RectTransform>();
    return rt ? rt->ScreenCenter() : std::nullopt;
}

std::optional<Vector2> GaugeAt(float t) {
    Game::GameManager* gm = Game::GameManager::instance;
    if (!gm || !gm->gaugeSlider || !gm->gaugeSlider->gameObject()->activeInHierarchy()) return std::nullopt;
    auto* rt = gm->gaugeSlider->gameObject()->GetComponent<RectTransform>();
    auto c = rt ? rt->GetScreenCorners() : std::nullopt;
    if (!c) return std::nullopt;
    Vector2 left = ((*c)[0] + (*c)[1]) * 0.5f, right = ((*c)[2] + (*c)[3]) * 0.5f;
    return left + (right - left) * t;
}

} // namespace

extern "C" {

/// The game's state and the page positions of its controls, as JSON (for the
/// browser tests and the measurements).
EMSCRIPTEN_KEEPALIVE const char* kestrune_web_state() {
    static std::string text;
    nlohmann::ordered_json out;
    if (!g_app || !g_app->runtime) {
        out["started"] = false;
        text = out.dump();
        return text.c_str();
    }
    Game::RunResult r = g_app->runtime->Result();
    out["started"] = true;
    out["running"] = g_app->running;
    out["frames"] = r.frames;
    out["scene"] = r.scene;
    Game::WriteCounters(r, out);
    out["paused"] = g_app->runtime->host().paused();
    out["stage"] = Core::User::IsInitialize() ? nlohmann::json(Core::User::Stage()) : nlohmann::json(nullptr);
    out["syncs"] = WebStorage::SyncsDone();
    out["syncsFailed"] = WebStorage::SyncsFailed();
    out["syncPending"] = WebStorage::SyncPending();
    out["storageMemoryOnly"] = WebStorage::MemoryOnly();
    if (auto* render = g_app->runtime->render()) out["inputBlocked"] = render->InputBlocked();
    out["gauge"] = nullptr;
    out["picture"] = PictureBox();
    out["dpr"] = emscripten_get_device_pixel_ratio();
    if (auto* render = g_app->runtime->render())
        if (auto* window = dynamic_cast<WindowRenderer*>(&render->renderer())) {
            int winW = 0, winH = 0, outW = 0, outH = 0;
            SDL_GetWindowSize(window->window(), &winW, &winH);
            SDL_GL_GetDrawableSize(window->window(), &outW, &outH);
            const RectInt b = window->letterbox();
            out["canvas"] = {{"window", {winW, winH}},
                             {"output", {outW, outH}},
                             {"letterbox", {b.x, b.y, b.width, b.height}},
                             {"screen", {Screen::width(), Screen::height()}}};
        }
    nlohmann::ordered_json targets;
    const auto ad = Sdk::AdMediation::Simulated().fullScreen();
    out["adShowing"] = ad.showing;
    out["adFormat"] = ad.showing ? (ad.format == Sdk::AdFormat::Rewarded ? "rewarded" : "interstitial") : "";
    out["adClosable"] = ad.closable;
    if (ad.showing && ad.closable) {
        Rect close = Sdk::AdNetworkOverlay::CloseRect(Screen::width(), Screen::height());
        targets["adClose"] = PagePoint(Vector2{close.x + close.width * 0.5f, close.y + close.height * 0.5f});
    }
    if (Game::BallSpawner* spawner = Game::BallSpawner::instance) {
        out["ballPower"] = spawner->ballPower;
        out["basicPower"] = spawner->basicPower;
        out["launcherTouched"] = spawner->isTouch;
    }
    if (Game::GameManager* gm = Game::GameManager::instance) {
        out["gauge"] = gm->gaugeSlider ? nlohmann::json(gm->gaugeSlider->value()) : nlohmann::json(nullptr);
        out["finalPanel"] = gm->finalPanel && gm->finalPanel->activeInHierarchy();
        // startCanvas / 1 game-over panel / 1 score group / 1 score text
        GameObject* over =
            gm->startCanvas && gm->startCanvas->childCount() > 1 ? gm->startCanvas->GetChild(1) : nullptr;
        GameObject* scoreGroup = over && over->childCount() > 1 ? over->GetChild(1) : nullptr;
        out["panelScore"] = TextOf(scoreGroup && scoreGroup->childCount() > 1 ? scoreGroup->GetChild(1) : nullptr);
        out["isContinue"] = gm->isContinue;
        if (gm->startCanvas) {
            GameObject* panel = gm->startCanvas->GetChild(0);
            targets["start"] = PagePoint(CenterOf(panel && panel->childCount() > 1 ? panel->GetChild(1) : nullptr));
        }
        targets["gaugeLow"] = PagePoint(GaugeAt(0.1f));
        targets["gaugeHigh"] = PagePoint(GaugeAt(0.9f));
        GameObject* cont = gm->continuePanel;
        const bool contUp = cont && cont->activeInHierarchy();
        targets["continue"] = PagePoint(contUp ? CenterOf(cont->GetChild(0)) : std::nullopt);
        targets["decline"] = PagePoint(contUp ? CenterOf(cont->GetChild(1)) : std::nullopt);
        GameObject* retry = gm->retryPanel;
        targets["retry"] = PagePoint(retry && retry->activeInHierarchy() ? CenterOf(retry->GetChild(0)) : std::nullopt);
    }
    // The pause panel's controls, for the phone tests.
    const bool world = World::HasCurrent();
    for (const char* name : {"PauseButton", "ResumeButton", "HapticsButton", "QuitButton"})
        targets[name] = PagePoint(CenterOf(world ? World::Current().FindByName(name) : nullptr));
    out["keyHints"] = world && World::Current().FindByName("Keys") != nullptr;
    out["targets"] = targets;
    out["frameStats"] = g_app->stats.Summary();
    text = out.dump();
    return text.c_str();
}

/// Starts a new window of frame costs (measurements).
EMSCRIPTEN_KEEPALIVE void kestrune_web_reset_stats() {
    if (g_app) g_app->stats.ms.clear();
}
}

int main(int argc, char** argv) {
    WebOptions options = ParseArguments(argc, argv);
    // As on the desktop: the C++ locale follows the user's, C numbers stay "C".
    try {
        std::locale::global(std::locale(""));
    } catch (const std::exception&) {
        std::locale::global(std::locale::classic());
    }
    std::setlocale(LC_NUMERIC, "C");
    // Nothing may read the data folder before IndexedDB has filled it.
    WebStorage::Mount(kDataDir, [options](bool) { Start(options); });
    return 0;
}
