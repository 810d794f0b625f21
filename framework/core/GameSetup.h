#pragma once
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Kestrune::Engine {
class Host;
}

namespace Kestrune::Core {

class AppState;
class CommandLine;

/// What a game keeps for the length of a run: its flags, its handles on its own
/// objects, its systems. A game derives its own from this (GameSetup::newState);
/// the hooks reach it through AppState::game<T>(). It outlives the runtime's host,
/// so a system of the game's kept here may be added to that host.
class GameState {
public:
    virtual ~GameState();
};

/// What the app lifecycle (AppInit, AppIterate, AppEvent, AppQuit) needs to know
/// about a game. Only the identity and the scenes are required; the rest are hooks
/// for what a game adds to the common start-up. Every hook gets the run's app state.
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
    int firstScene = 0;
    /// The scene the loader opens, for --startup-timing (and the page's
    /// "game-first-frame").
    int timedScene = 1;
    /// The runtime's window settings that a game chooses (see RuntimeConfig).
    bool pauseOnFocusLoss = false;
    bool resumeOnRestore = true;

    /// The game's own state, made before anything else (the command line writes its
    /// flags into it). Empty: the game keeps none.
    std::function<std::unique_ptr<GameState>()> newState;
    /// Adds the game's own flags to the command line.
    std::function<void(AppState&, CommandLine&)> addFlags;
    /// Systems of the game's own that come right after the physics (see
    /// RuntimeConfig::firstSystems); they must outlive the run (keep them in the
    /// game's state).
    std::function<void(AppState&, Engine::Host&)> firstSystems;
    /// Registers the game's scenes (SceneManager::Register), build index 0 first.
    std::function<void(AppState&)> registerScenes;
    /// After the runtime is made and the scenes are registered, before the first
    /// scene loads: tune physics, add systems or objects of the game's own, set
    /// Runtime::stopWhen.
    std::function<void(AppState&)> configure;
    /// Before each frame.
    std::function<void(AppState&)> beforeFrame;
    /// Headless runs end with one JSON line: "frames", "scene" and "seed", then
    /// what this adds.
    std::function<void(AppState&, nlohmann::ordered_json&)> summary;
    /// What a browser page's script may read of the game besides the frame count
    /// and the scene (its controls' places, its counters).
    std::function<void(AppState&, nlohmann::ordered_json&)> pageState;
};

} // namespace Kestrune::Core
