#pragma once
#include "framework/core/AppState.h"
#include "framework/core/GameSetup.h"
#include "framework/core/Runtime.h"

#include <functional>
#include <memory>

namespace Kestrune::Core {

/// The life of a game as four calls, the same for every target: the desktop
/// process (RunApp), the browser page (one AppIterate per animation frame), and the
/// tools, benchmarks and tests that run a game (Game::GameRuntime). The drivers own
/// no game logic; the four calls own no loop.
///
///     std::unique_ptr<AppState> app;
///     AppResult r = AppInit(app, setup, argc, argv);
///     while (r == AppResult::Continue) r = AppIterate(*app);
///     return AppQuit(*app, r);
///
/// The window's and the page's pointer and keys reach the game inside AppIterate
/// (the platform window's events are pumped in the frame); AppEvent carries what
/// happens to the app as a whole.
enum class AppResult {
    Continue, ///< call AppIterate again
    Success,  ///< the run is over as it should be
    Failure,  ///< the run could not start or go on; AppQuit gives the status
};

/// What happens to the app as a whole, from outside the frame.
enum class AppEventType {
    Quit,       ///< the process is asked to end (a signal, the page closing)
    Background, ///< the app went out of sight (the page hidden)
    Foreground, ///< and came back
};

/// A driver's own choices for a run beyond its command line.
struct AppLaunch {
    /// Runtime settings no flag gives (a test's headless run without a renderer,
    /// a page's window on the fixed clock), applied after the flags.
    std::function<void(RuntimeConfig&)> tune;
    /// A headless run prints its summary line on stdout at the quit step.
    bool printSummary = true;
    /// AppInit loads the game's first scene; a driver that starts another scene
    /// itself (Runtime::Start) turns this off.
    bool start = true;
    /// The desktop process: the run claims its data folder (another copy running on
    /// it refuses to start, status 5, as does a missing assets folder), and a headless
    /// run ends at SIGTERM or SIGINT like one that ran out of frames (its summary line
    /// says which; status 128 + the signal).
    bool claimDataFolder = false;
    bool stopOnSignals = false;
};

/// The command line (the framework's flags and the game's, parsed once by
/// CommandLine), the data folder and build settings it names, the runtime, the
/// game's state, scenes and configuration, and the first scene. Always gives a
/// state (AppQuit then gives the exit status): Failure with the reason and the
/// usage on stderr for a bad command line (status 2), a window run without a
/// display (status 1), or a game that cannot start here (AppLaunch::claimDataFolder,
/// status 5; a window also shows the reason in a message box); Success with the
/// help on stdout for --help (status 0).
AppResult AppInit(std::unique_ptr<AppState>& state, GameSetup setup, int argc, const char* const* argv,
                  const AppLaunch& launch = {});
/// One frame; Success once the run should end (quit, the frame limit, the game's
/// Runtime::stopWhen).
AppResult AppIterate(AppState& state);
/// Quit: the host stops at the end of this frame. Background: the host pauses and
/// the preferences go to disk (the app may be killed without another word).
/// Foreground: the host resumes.
AppResult AppEvent(AppState& state, AppEventType event);
/// The end of a run that started: a window run's frame pace, the --screenshot, the
/// preferences saved and, headless, the summary line. Gives the exit status: 0; 1
/// when the screenshot could not be written; 3 when a headless run could not save
/// its progress; 4 when a scene failed to build (with a line that says which); 128 +
/// the signal that stopped a headless run; or what AppInit decided.
int AppQuit(AppState& state, AppResult result);

/// The desktop process: the user's locale, then the four calls until the end (with
/// AppLaunch::claimDataFolder and stopOnSignals).
int RunApp(int argc, char** argv, GameSetup setup);

/// Counters ("{0:n0}") and culture-aware parsing follow the user's locale through
/// the C++ locale; the C library keeps "C" numbers, so file formats written with
/// printf-style calls never change with the user's settings. Once per process,
/// by the process's driver.
void UseUserLocale();

} // namespace Kestrune::Core
