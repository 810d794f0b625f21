#pragma once
#include "framework/core/CommandLine.h"
#include "framework/core/Runtime.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace Kestrune::Core {

/// What RunGame needs to know about a game. Only the identity and the scenes are
/// required; the rest are hooks for what a game adds to the common start-up.
struct GameSetup {
    /// The product identity (Application::SetProduct): its data folder, its settings
    /// folder under Resources/, the window title and the user agent.
    std::string product;
    std::string version = "1.0.0";
    std::string organisation; ///< empty: the product name
    /// Names the binary in the usage text; empty: the product name in lower case.
    std::string program;
    /// The first and the last paragraph of --help ("Falling Targets, a tapping
    /// game."; the keys of the window). Either may be empty.
    std::string description;
    std::string helpFooter;
    /// Registers the game's scenes (SceneManager::Register), build index 0 first.
    std::function<void()> registerScenes;
    int firstScene = 0;
    /// The scene the loader opens, for --startup-timing.
    int timedScene = 1;
    /// The runtime's window settings that a game chooses (see RuntimeConfig).
    bool pauseOnFocusLoss = false;
    bool resumeOnRestore = true;

    /// Systems of the game's own that come right after the physics (see
    /// RuntimeConfig::firstSystems); they must outlive the run.
    std::function<void(Engine::Host&)> firstSystems;
    /// Adds the game's own flags to the command line.
    std::function<void(CommandLine&)> addFlags;
    /// After the runtime is made and before the first scene loads: tune physics,
    /// add systems or objects of the game's own, set Runtime::stopWhen.
    std::function<void(Runtime&, const CommandLine::Options&)> configure;
    /// Headless runs end with one JSON line: "frames", "scene" and "seed", then
    /// what this adds.
    std::function<void(Runtime&, nlohmann::ordered_json&)> summary;
};

/// The whole life of a game process: the identity, the user's number locale, the
/// command line (the framework's flags and the game's), the data folder and build
/// settings it names, a Runtime, the game's scenes from `firstScene`, a screenshot
/// when asked, the preferences saved, and, headless, the summary line on stdout. A
/// window run with a frame limit reports its pace on stderr; a window run without
/// a display stops at once with a line that says so (status 1).
/// Gives the process's exit status: 0; 1 when the screenshot could not be written;
/// 3 when a headless run could not save its progress; 2 (from Parse) for a bad
/// command line, with the usage on stderr.
int RunGame(int argc, char** argv, const GameSetup& setup);

} // namespace Kestrune::Core
