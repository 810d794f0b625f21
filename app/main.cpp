// kestrune: opens the game in a window, or runs it headless on the fixed clock.
#include "app/Options.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "framework/buildtools/BuildSetting.h"
#include "game/GameRuntime.h"
#include "game/GameScene.h"
#include "engine/render/RenderSystem.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <vector>
#include <iostream>
#include <locale>

using namespace Kestrune;

int main(int argc, char** argv) {
    App::Options opt = App::ParseOptions(argc, argv);
    // The counters ("{0:n0}") and culture-aware parsing follow the user's locale
    // through the C++ locale; the C library keeps "C" numbers, so file formats
    // written with printf-style calls never change with the user's settings.
    try {
        std::locale::global(std::locale(""));
    } catch (const std::exception&) {
        std::locale::global(std::locale::classic());
    }
    std::setlocale(LC_NUMERIC, "C");
    if (!opt.dataDir.empty()) Engine::Paths::SetPersistentDataPath(opt.dataDir);
    // Another settings file than the packaged one (tests, a local static-data server).
    if (!opt.buildSetting.empty()) BuildTools::BuildSetting::OverridePath(opt.buildSetting);

    Game::RunConfig rc;
    rc.headless = opt.headless;
    rc.seed = opt.seed;
    rc.frames = opt.frames;
    rc.bot = opt.bot;
    rc.botGauge = opt.botGauge;
    rc.botContinue = opt.botContinue;
    rc.games = opt.games;
    rc.adsOff = opt.adsOff;
    rc.startupTiming = opt.startupTiming;
    rc.fullscreen = opt.fullscreen;
    rc.keys = opt.keys;
    rc.drawOverlays = !opt.screenshot.empty();
    Game::GameRuntime runtime(rc);
    if (!opt.headless && runtime.render() && runtime.render()->headless()) {
        // Running on in a window that nobody sees helps no one.
        std::fprintf(stderr,
                     "kestrune: no window could be opened (no display?). Run with --headless for a run without a display,\n"
                     "or set DISPLAY to a running X server.\n");
        return 1;
    }
    // A window run with a frame limit reports its pace: the mean frame rate over
    // its last 1,800 frames (fewer in a short run, never the first second, which
    // holds the start-up), and the slowest of them.
    const bool pace = !opt.headless && opt.frames > 0;
    std::vector<std::chrono::steady_clock::time_point> ends;
    if (pace) ends.reserve(static_cast<std::size_t>(opt.frames) + 1);
    runtime.Start(Game::kLoadingSceneIndex);
    while (runtime.Step())
        if (pace) ends.push_back(std::chrono::steady_clock::now());
    if (pace) ends.push_back(std::chrono::steady_clock::now());
    Game::RunResult r = runtime.Result();
    if (pace && ends.size() > 61) {
        using ms = std::chrono::duration<double, std::milli>;
        const std::size_t first = ends.size() - 1 - std::min<std::size_t>(1800, ends.size() - 61);
        double slowest = 0.0;
        for (std::size_t i = first + 1; i < ends.size(); ++i) slowest = std::max(slowest, ms(ends[i] - ends[i - 1]).count());
        const double span = ms(ends.back() - ends[first]).count();
        const double frames = static_cast<double>(ends.size() - 1 - first);
        std::fprintf(stderr, "kestrune: the last %.0f frames: mean %.3f fps (%.3f ms a frame), slowest %.2f ms\n", frames,
                     frames * 1000.0 / span, span / frames, slowest);
    }
    int status = 0;
    if (!opt.screenshot.empty() && !runtime.SaveScreenshot(opt.screenshot)) status = 1;
    Engine::Prefs::Save();
    // A headless run is a script's or a test's: a run whose progress did not reach
    // the disk must not look like a good one. (A window says so once, in the log.)
    if (opt.headless && Engine::SaveHealth::Failures() > 0) {
        std::cerr << "kestrune: " << Engine::SaveHealth::Failures() << " save(s) failed; progress was not saved" << std::endl;
        if (status == 0) status = 3;
    }
    if (opt.headless) {
        nlohmann::ordered_json out;
        out["frames"] = r.frames;
        out["scene"] = r.scene;
        out["seed"] = opt.seed;
        out["point"] = r.point;
        out["curBall"] = r.curBall;
        out["playball"] = r.playball;
        out["bestPoint"] = r.bestPoint;
        out["isGameStart"] = r.isGameStart;
        out["gameOver"] = r.gameOver;
        out["balls"] = r.balls;
        out["timedOut"] = r.field.timedOut;
        out["escaped"] = r.field.escaped;
        out["maxStill"] = std::round(r.field.maxStill * 100.0) / 100.0;
        out["peakBalls"] = r.field.peakBalls;
        if (opt.bot) out["games"] = r.games;
        std::cout << out.dump() << std::endl;
    }
    return status;
}
