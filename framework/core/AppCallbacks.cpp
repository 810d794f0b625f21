#include "framework/core/AppCallbacks.h"

#include "engine/core/SceneManager.h"
#include "engine/loop/Application.h"
#include "engine/loop/Host.h"
#include "engine/loop/Time.h"
#include "engine/platform/Env.h"
#include "engine/platform/ErrorBox.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/RealClock.h"
#include "framework/buildtools/BuildSetting.h"
#include "framework/core/WebApp.h"

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <locale>

namespace Kestrune::Core {

namespace {

/// 4 when a scene failed to build (a failure screen showed in its place; a headless
/// run ended there), with one line saying so; else 0.
int SceneFailureStatus(Runtime& runtime, const std::string& program) {
    const std::string& failure = runtime.host().sceneFailure();
    if (failure.empty()) return 0;
    std::fprintf(stderr, "%s: %s\n", program.c_str(), failure.c_str());
    return 4;
}

/// Why the game cannot start on this machine as it is ("" when it can): its
/// packaged files are missing, or another copy of it is running on the same data
/// folder (two copies would each save over the other's progress).
std::string StartReason() {
    const std::string assets = Engine::Paths::AssetsPath();
    if (!Engine::DirectoryExists(assets))
        return "the assets folder " + assets +
               (Engine::Env::Get("KESTRUNE_ASSETS_DIR") ? " (from KESTRUNE_ASSETS_DIR)" : "") +
               " does not exist; the game cannot run without its packaged files";
    const std::string data = Engine::Paths::PersistentDataPath();
    if (!Engine::ClaimFolder(data))
        return "another copy of the game is running on the data folder " + data +
               "; close it first (or give this one another --data-dir)";
    return {};
}

// A headless run stopped by SIGTERM or SIGINT (a script's time-out, Ctrl-C) ends
// like one that ran out of frames: the frame in progress completes, the profile,
// the prefs and the buffered analytics are written, and the summary line comes.
// A second signal ends it at once.
volatile std::sig_atomic_t gStopSignal = 0;

void OnStopSignal(int sig) {
    gStopSignal = sig;
    std::signal(sig, SIG_DFL);
}

void StopOnSignals(Runtime& runtime) {
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
    auto inner = std::move(runtime.stopWhen);
    runtime.stopWhen = [inner = std::move(inner)] { return gStopSignal != 0 || (inner && inner()); };
}

} // namespace

struct AppLifecycle {
    static AppResult Init(std::unique_ptr<AppState>& state, GameSetup setup, int argc, const char* const* argv,
                          const AppLaunch& launch);
    static AppResult Iterate(AppState& app);
    static int Quit(AppState& app, AppResult result);
};

AppResult AppLifecycle::Init(std::unique_ptr<AppState>& state, GameSetup setup, int argc, const char* const* argv,
                             const AppLaunch& launch) {
    state = std::make_unique<AppState>(std::move(setup));
    AppState& app = *state;
    const GameSetup& game = app._setup;
    app._printSummary = launch.printSummary;
    Engine::Application::SetProduct(game.product, game.version, game.organisation);

    CommandLine commandLine(app._program, game.description, game.helpFooter);
    if (game.addFlags) game.addFlags(app, commandLine);
    std::string why;
    std::optional<CommandLine::Options> parsed = commandLine.TryParse(argc, argv, &why);
    if (!parsed) {
        std::fprintf(stderr, "%s: %s\n%s", app._program.c_str(), why.c_str(), commandLine.Usage().c_str());
        app._status = 2;
        return AppResult::Failure;
    }
    if (parsed->help) {
        std::fputs(commandLine.Help().c_str(), stdout);
        app._status = 0;
        return AppResult::Success;
    }
    app._options = *parsed;
    const CommandLine::Options& opt = app._options;
    if (!opt.dataDir.empty()) Engine::Paths::SetPersistentDataPath(opt.dataDir);
    // Another settings file than the packaged one (tests, a local static-data server).
    if (!opt.buildSetting.empty()) BuildTools::BuildSetting::OverridePath(opt.buildSetting);
    if (launch.claimDataFolder) {
        if (const std::string why = StartReason(); !why.empty()) {
            std::fprintf(stderr, "%s: %s\n", app._program.c_str(), why.c_str());
            if (!opt.headless) Engine::ShowErrorBox(game.product, why);
            app._status = 5;
            return AppResult::Failure;
        }
    }

    RuntimeConfig rc;
    rc.headless = opt.headless;
    rc.fixedClock = opt.fixedClock;
    rc.seed = opt.seed;
    rc.frames = opt.frames;
    rc.adsOff = opt.adsOff;
    rc.startupTiming = opt.startupTiming;
    rc.timedScene = game.timedScene;
    rc.fullscreen = opt.fullscreen;
    rc.pauseOnFocusLoss = game.pauseOnFocusLoss;
    rc.resumeOnRestore = game.resumeOnRestore;
    rc.drawOverlays = !opt.screenshot.empty();
    rc.keys = opt.keys;
    if (game.firstSystems) rc.firstSystems = [&app](Engine::Host& host) { app._setup.firstSystems(app, host); };
    rc.quietWithoutWindow = true; // a missing window stops the run below, with its reason
    if (launch.tune) launch.tune(rc);
    app.Adopt(std::make_unique<Runtime>(rc));
    if (game.registerScenes) game.registerScenes(app);
    if (game.configure) game.configure(app);
    if (app._runtime->windowMissing()) {
        // Running on in a window that nobody sees helps no one.
        // One line that says it all: the engine below leaves the reason to it.
        std::fprintf(stderr,
                     "%s: no window could be opened: %s. Run with --headless for a run without a display, or set "
                     "DISPLAY to a running X server.\n",
                     app._program.c_str(), app._runtime->windowProblem().c_str());
        app._status = 1;
        return AppResult::Failure;
    }
    if (!opt.headless && opt.frames > 0) app._ends.reserve(static_cast<std::size_t>(opt.frames) + 1);
    if (opt.headless && launch.stopOnSignals) StopOnSignals(*app._runtime);
    if (launch.start) app._runtime->Start(game.firstScene);
    return AppResult::Continue;
}

AppResult AppLifecycle::Iterate(AppState& app) {
    if (!app._runtime) return AppResult::Failure;
    if (app._setup.beforeFrame) app._setup.beforeFrame(app);
    const bool more = app._runtime->Step();
    // A window run with a frame limit reports its pace at the end.
    if (!app._options.headless && app._options.frames > 0) app._ends.push_back(Engine::RealClock::Seconds());
    return more ? AppResult::Continue : AppResult::Success;
}

int AppLifecycle::Quit(AppState& app, AppResult result) {
    // A run that never started (a bad command line, --help, no display) has
    // nothing to report or save.
    if (!app._runtime || (result == AppResult::Failure && app._status != 0)) return app._status;
    const CommandLine::Options& opt = app._options;
    // The mean frame rate over the last 1,800 frames (fewer in a short run, never
    // the first second, which holds the start-up), and the slowest of them.
    std::vector<double>& ends = app._ends;
    if (ends.size() > 61) {
        auto ms = [](double seconds) { return seconds * 1000.0; };
        const std::size_t first = ends.size() - 1 - std::min<std::size_t>(1800, ends.size() - 61);
        double slowest = 0.0;
        for (std::size_t i = first + 1; i < ends.size(); ++i) slowest = std::max(slowest, ms(ends[i] - ends[i - 1]));
        const double span = ms(ends.back() - ends[first]);
        const double frames = static_cast<double>(ends.size() - 1 - first);
        std::fprintf(stderr, "%s: the last %.0f frames: mean %.3f fps (%.3f ms a frame), slowest %.2f ms\n",
                     app._program.c_str(), frames, frames * 1000.0 / span, span / frames, slowest);
    }

    int status = SceneFailureStatus(*app._runtime, app._program);
    if (!opt.screenshot.empty() && !app._runtime->SaveScreenshot(opt.screenshot)) status = 1;
    Engine::Prefs::Save();
    // A headless run is a script's or a test's: a run whose progress did not reach
    // the disk must not look like a good one. (A window says so once, in the log.)
    if (opt.headless && Engine::SaveHealth::Failures() > 0) {
        std::cerr << app._program << ": " << Engine::SaveHealth::Failures() << " save(s) failed; progress was not saved"
                  << std::endl;
        if (status == 0) status = 3;
    }
    if (opt.headless && app._printSummary) {
        nlohmann::ordered_json out;
        out["frames"] = Engine::Time::frameCount();
        out["scene"] = Engine::SceneManager::activeSceneBuildIndex();
        out["seed"] = opt.seed;
        if (app._setup.summary) app._setup.summary(app, out);
        if (gStopSignal != 0) out["signal"] = gStopSignal == SIGTERM ? "SIGTERM" : "SIGINT";
        std::cout << out.dump() << std::endl;
        if (gStopSignal != 0 && status == 0) status = 128 + gStopSignal;
    }
    app._status = status;
    return status;
}

AppResult AppInit(std::unique_ptr<AppState>& state, GameSetup setup, int argc, const char* const* argv,
                  const AppLaunch& launch) {
    return AppLifecycle::Init(state, std::move(setup), argc, argv, launch);
}

AppResult AppIterate(AppState& state) { return AppLifecycle::Iterate(state); }

AppResult AppEvent(AppState& state, AppEventType event) {
    if (!state.hasRuntime()) return AppResult::Failure;
    Engine::Host& host = state.runtime().host();
    switch (event) {
    case AppEventType::Quit: host.RequestQuit(); return AppResult::Success;
    case AppEventType::Background:
        host.SetPaused(true);
        Engine::Prefs::Save();
        break;
    case AppEventType::Foreground: host.SetPaused(false); break;
    }
    return AppResult::Continue;
}

int AppQuit(AppState& state, AppResult result) { return AppLifecycle::Quit(state, result); }

int RunApp(int argc, char** argv, GameSetup setup) {
#ifdef __EMSCRIPTEN__
    // The page's event loop runs the frames; main returns at once.
    return RunWebApp(argc, argv, std::move(setup));
#endif
    UseUserLocale();
    AppLaunch launch;
    launch.claimDataFolder = true;
    launch.stopOnSignals = true;
    std::unique_ptr<AppState> app;
    AppResult result = AppInit(app, std::move(setup), argc, argv, launch);
    while (result == AppResult::Continue) result = AppIterate(*app);
    return AppQuit(*app, result);
}

void UseUserLocale() {
    try {
        std::locale::global(std::locale(""));
    } catch (const std::exception&) {
        std::locale::global(std::locale::classic());
    }
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace Kestrune::Core
