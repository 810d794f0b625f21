#include "framework/core/GameMain.h"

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

#include <algorithm>
#include <cctype>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <locale>
#include <vector>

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

int RunGame(int argc, char** argv, const GameSetup& setup) {
    Engine::Application::SetProduct(setup.product, setup.version, setup.organisation);
    std::string program = setup.program;
    if (program.empty())
        for (char c : setup.product)
            program += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    CommandLine commandLine(program, setup.description, setup.helpFooter);
    if (setup.addFlags) setup.addFlags(commandLine);
    const CommandLine::Options opt = commandLine.Parse(argc, argv);

    // Counters ("{0:n0}") and culture-aware parsing follow the user's locale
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
    if (const std::string why = StartReason(); !why.empty()) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), why.c_str());
        if (!opt.headless) Engine::ShowErrorBox(setup.product, why);
        return 5;
    }

    RuntimeConfig rc;
    rc.headless = opt.headless;
    rc.seed = opt.seed;
    rc.frames = opt.frames;
    rc.adsOff = opt.adsOff;
    rc.startupTiming = opt.startupTiming;
    rc.timedScene = setup.timedScene;
    rc.fullscreen = opt.fullscreen;
    rc.pauseOnFocusLoss = setup.pauseOnFocusLoss;
    rc.resumeOnRestore = setup.resumeOnRestore;
    rc.drawOverlays = !opt.screenshot.empty();
    rc.keys = opt.keys;
    rc.firstSystems = setup.firstSystems;
    rc.quietWithoutWindow = true; // a missing window stops the run below, with its reason
    Runtime runtime(rc);
    if (setup.registerScenes) setup.registerScenes();
    if (setup.configure) setup.configure(runtime, opt);
    if (runtime.windowMissing()) {
        // Running on in a window that nobody sees helps no one.
        // One line that says it all: the engine below leaves the reason to it.
        std::fprintf(stderr,
                     "%s: no window could be opened: %s. Run with --headless for a run without a display, or set "
                     "DISPLAY to a running X server.\n",
                     program.c_str(), runtime.windowProblem().c_str());
        return 1;
    }
    // A window run with a frame limit reports its pace: the mean frame rate over
    // its last 1,800 frames (fewer in a short run, never the first second, which
    // holds the start-up), and the slowest of them.
    const bool pace = !opt.headless && opt.frames > 0;
    std::vector<double> ends; // RealClock seconds
    if (pace) ends.reserve(static_cast<std::size_t>(opt.frames) + 1);
    if (opt.headless) StopOnSignals(runtime);
    runtime.Start(setup.firstScene);
    while (runtime.Step())
        if (pace) ends.push_back(Engine::RealClock::Seconds());
    if (pace) ends.push_back(Engine::RealClock::Seconds());
    if (pace && ends.size() > 61) {
        auto ms = [](double seconds) { return seconds * 1000.0; };
        const std::size_t first = ends.size() - 1 - std::min<std::size_t>(1800, ends.size() - 61);
        double slowest = 0.0;
        for (std::size_t i = first + 1; i < ends.size(); ++i) slowest = std::max(slowest, ms(ends[i] - ends[i - 1]));
        const double span = ms(ends.back() - ends[first]);
        const double frames = static_cast<double>(ends.size() - 1 - first);
        std::fprintf(stderr, "%s: the last %.0f frames: mean %.3f fps (%.3f ms a frame), slowest %.2f ms\n",
                     program.c_str(), frames, frames * 1000.0 / span, span / frames, slowest);
    }

    int status = SceneFailureStatus(runtime, program);
    if (!opt.screenshot.empty() && !runtime.SaveScreenshot(opt.screenshot)) status = 1;
    Engine::Prefs::Save();
    // A headless run is a script's or a test's: a run whose progress did not reach
    // the disk must not look like a good one. (A window says so once, in the log.)
    if (opt.headless && Engine::SaveHealth::Failures() > 0) {
        std::cerr << commandLine.program() << ": " << Engine::SaveHealth::Failures()
                  << " save(s) failed; progress was not saved" << std::endl;
        if (status == 0) status = 3;
    }
    if (opt.headless) {
        nlohmann::ordered_json out;
        out["frames"] = Engine::Time::frameCount();
        out["scene"] = Engine::SceneManager::activeSceneBuildIndex();
        out["seed"] = opt.seed;
        if (setup.summary) setup.summary(runtime, out);
        if (gStopSignal != 0) out["signal"] = gStopSignal == SIGTERM ? "SIGTERM" : "SIGINT";
        std::cout << out.dump() << std::endl;
        if (gStopSignal != 0 && status == 0) status = 128 + gStopSignal;
    }
    return status;
}

} // namespace Kestrune::Core
