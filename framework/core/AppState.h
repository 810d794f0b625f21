#pragma once
#include "framework/core/CommandLine.h"
#include "framework/core/GameSetup.h"
#include "framework/core/Runtime.h"

#include <cassert>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kestrune::Core {

/// One run of a game, from AppInit to AppQuit: the game's setup, its command line
/// as parsed, the runtime, and the game's own state. Every hook of GameSetup gets
/// it; a component finds it through Current().
class AppState {
public:
    explicit AppState(GameSetup setup);
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    /// The app state of the host whose frame or scene build is running; null
    /// outside one (or before AppInit made the runtime).
    static AppState* Current();

    const GameSetup& setup() const { return _setup; }
    /// The binary's name in the usage text and in error lines.
    const std::string& program() const { return _program; }
    /// GameSetup::program, or the product's name in lower case with dashes for blanks.
    static std::string ProgramOf(const GameSetup& setup);
    const CommandLine::Options& options() const { return _options; }
    /// Made by AppInit; only a hook that runs after it may ask (configure on).
    Runtime& runtime() {
        assert(_runtime);
        return *_runtime;
    }
    bool hasRuntime() const { return _runtime != nullptr; }

    /// The game's own state (GameSetup::newState) as the type the game made it.
    template <class T>
    T& game() {
        assert(dynamic_cast<T*>(_game.get()));
        return static_cast<T&>(*_game);
    }
    GameState* gameState() { return _game.get(); }

    /// The process's exit status as things stand (see AppQuit).
    int status() const { return _status; }

private:
    friend struct AppLifecycle;
    void Adopt(std::unique_ptr<Runtime> runtime);

    GameSetup _setup;
    std::string _program;
    std::unique_ptr<GameState> _game; // before the runtime: it outlives the host
    CommandLine::Options _options;
    std::unique_ptr<Runtime> _runtime;
    /// Headless: print the summary line at the quit step.
    bool _printSummary = true;
    /// A window run with a frame limit: the RealClock seconds at each frame's end.
    std::vector<double> _ends;
    int _status = 0;
};

} // namespace Kestrune::Core
