#pragma once
#include "engine/platform/Input.h"
#include "game/FieldWatch.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kestrune::Engine {
class Host;
class RenderSystem;
} // namespace Kestrune::Engine

namespace Kestrune::Core {
class AppState;
class Runtime;
} // namespace Kestrune::Core

namespace Kestrune::Game {

class Bot;

struct RunConfig {
    bool headless = true;
    /// Headless only: keep a renderer so a picture can be taken (it draws only when
    /// asked). A window always renders.
    bool canRender = true;
    std::uint32_t seed = 1;
    long long frames = 0; ///< 0: no frame limit
    bool bot = false;
    float botGauge = 0.f;
    bool botContinue = true;
    /// The bot opens the shop on the start screen of every game and buys a random
    /// skin whenever the coins are enough (--bot-shop).
    bool botShop = false;
    /// The bot takes the ×3 coins video at every game over (--bot-triple).
    bool botTriple = false;
    /// Development builds: ads switched off (--ads-off).
    bool adsOff = false;
    int games = 0; ///< with the bot: stop after this many games (0: at the first game over)
    /// Prints to stderr, once the game scene has finished its first frame, the real
    /// milliseconds since the loading scene asked for it (--startup-timing).
    bool startupTiming = false;
    /// Window: open fullscreen (--fullscreen).
    bool fullscreen = false;
    /// Headless with a renderer: pictures show the full-screen ads too (screenshots).
    bool drawOverlays = false;
    /// Keys pressed on given frames (--keys), as a player would.
    std::vector<std::pair<long long, Engine::KeyCode>> keys;
    /// A window on the fixed clock as well (frames of 1/60 s whatever the real time),
    /// so that a run in a window matches a headless one frame for frame.
    bool fixedClock = false;
    /// A window: the pause panel lists the keys (off on a touch screen, which has none).
    bool keyHints = true;
};

struct RunResult {
    long long frames = 0;
    int scene = -1;
    int point = 0;
    int curBall = 0;
    int playball = 0;
    int bestPoint = 0;
    bool isGameStart = false;
    bool gameOver = false;
    int balls = 0;
    int games = 0;
    double seconds = 0.0; ///< simulated (headless) or real seconds
    int coins = 0;        ///< the profile's balance
    int skin = 0;         ///< the skin the balls wear
    FieldReport field;
};

/// The ball game's part of a framework runtime: physics tuned for its field, its
/// sounds, its two scenes, the shell that outlives them (fade, pause panel, keys),
/// and the bot when `config.bot` (which ends a headless run at its first game over,
/// or after `config.games` games). Gives the bot, or null. The field watch joins
/// the host before this, through RuntimeConfig::firstSystems.
Bot* SetUpGame(Core::Runtime& runtime, const RunConfig& config);
/// The run's counters as they are now (the game scene's, when it is open), with
/// what the field watch saw.
RunResult ResultOf(const Bot* bot, const FieldWatch& watch);
/// The game pauses when its window goes to the background and resumes from its
/// pause panel, where the player is ready again.
constexpr bool kPauseOnFocusLoss = true;
constexpr bool kResumeOnRestore = false;

/// A run of the ball game through the app lifecycle (Core::AppInit and
/// AppIterate), for the balance tool, the benchmarks and the tests: the
/// configuration goes in as the command line the app would get, so it is read by
/// the same table; what no flag gives (no renderer, overlays in pictures) goes in
/// as the launch's runtime settings. Nothing is printed or saved at the end.
class GameRuntime {
public:
    /// Throws std::runtime_error when the run cannot start.
    explicit GameRuntime(const RunConfig& config);
    ~GameRuntime();
    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;

    Engine::Host& host();
    Engine::RenderSystem* render();
    Core::Runtime& runtime();
    Core::AppState& app() { return *_app; }
    Bot* bot();

    /// Loads the first scene.
    void Start(int buildIndex);
    /// One frame; false once the run should end (quit, frame limit, bot done).
    bool Step();
    /// Start (if needed) and step until the end.
    RunResult Run(int buildIndex);
    RunResult Result() const;
    /// Draws the current frame (headless) and writes it as PNG.
    bool SaveScreenshot(const std::string& path);

    /// The command line the app would get for `config` (without the program name).
    static std::vector<std::string> Arguments(const RunConfig& config);

private:
    std::unique_ptr<Core::AppState> _app;
};

} // namespace Kestrune::Game
