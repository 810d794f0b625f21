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
class Physics2D;
class RenderSystem;
class FxSystem;
} // namespace Kestrune::Engine

namespace Kestrune::Game {

class Bot;
class StartupTiming;
}
namespace Kestrune::Sdk {
class AdNetworkOverlay;
class ReviewPromptOverlay;
} // namespace Kestrune::Sdk
namespace Kestrune::Game {

struct RunConfig {
    bool headless = true;
    /// Headless only: keep a renderer so a picture can be taken (it draws only when
    /// asked). A window always renders.
    bool canRender = true;
    std::uint32_t seed = 1;
    long long frames = 0;   ///< 0: no frame limit
    bool bot = false;
    float botGauge = 0.f;
    bool botContinue = true;
    /// Development builds: ads switched off (--ads-off).
    bool adsOff = false;
    int games = 0;          ///< with the bot: stop after this many games (0: at the first game over)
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
    FieldReport field;
};

/// Everything a run of the game needs: the host and its systems (physics, effects,
/// rendering), the UI's event system, the game's scenes and, for unattended runs,
/// the bot. The app, the balance tool and the end-to-end tests use it alike.
class GameRuntime {
public:
    explicit GameRuntime(const RunConfig& config);
    ~GameRuntime();
    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;

    Engine::Host& host() { return *_host; }
    Engine::RenderSystem* render() { return _render.get(); }
    Bot* bot() { return _bot; }

    /// Loads the first scene.
    void Start(int buildIndex);
    /// One frame; false once the run should end (quit, frame limit, bot done).
    bool Step();
    /// Start (if needed) and step until the end.
    RunResult Run(int buildIndex);
    RunResult Result() const;
    /// Draws the current frame (headless) and writes it as PNG.
    bool SaveScreenshot(const std::string& path);

private:
    RunConfig _config;
    std::unique_ptr<Engine::Host> _host;
    std::unique_ptr<Engine::Physics2D> _physics;
    std::unique_ptr<FieldWatch> _watch;
    std::unique_ptr<Engine::FxSystem> _fx;
    std::unique_ptr<Engine::RenderSystem> _render;
    std::unique_ptr<Sdk::AdNetworkOverlay> _adOverlay;
    std::unique_ptr<Sdk::ReviewPromptOverlay> _reviewOverlay;
    std::unique_ptr<StartupTiming> _startupTiming;
    Bot* _bot = nullptr;
    bool _started = false;
    long long _ran = 0;
};

} // namespace Kestrune::Game
