#pragma once
#include "engine/platform/Input.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kestrune::Engine {
class Host;
class HostSystem;
class Physics2D;
class RenderSystem;
class FxSystem;
} // namespace Kestrune::Engine

namespace Kestrune::Sdk {
class AdNetworkOverlay;
class ReviewPromptOverlay;
} // namespace Kestrune::Sdk

namespace Kestrune::Core {

class StartupTiming;

struct RuntimeConfig {
    /// No window: the fixed clock (1/60 s frames) and, when asked, software pictures.
    bool headless = true;
    /// A window on the fixed clock as well (frames of 1/60 s whatever the real time),
    /// so that a run in a window matches a headless one frame for frame.
    bool fixedClock = false;
    /// Headless only: keep a renderer so a picture can be taken (it draws only when
    /// asked). A window always renders.
    bool canRender = true;
    /// The caller stops when the window is missing and says why itself
    /// (windowProblem): no line about a headless fallback that it does not take.
    bool quietWithoutWindow = false;
    std::uint32_t seed = 1;
    long long frames = 0; ///< 0: no frame limit
    /// Development builds: ads switched off (--ads-off).
    bool adsOff = false;
    /// Window: open fullscreen (--fullscreen), else at the largest size of the
    /// picture's aspect that fits the display (fitToDisplay) or at its own size.
    bool fullscreen = false;
    bool fitToDisplay = true;
    /// Window: the host pauses when the window loses the focus; it resumes when the
    /// window is restored (resumeOnRestore) or when the game resumes it itself.
    bool pauseOnFocusLoss = false;
    bool resumeOnRestore = true;
    /// Headless with a renderer: pictures show the simulated full-screen ads too
    /// (they still close by themselves).
    bool drawOverlays = false;
    /// Keys pressed on given frames (--keys), as a player would.
    std::vector<std::pair<long long, Engine::KeyCode>> keys;
    /// Prints to stderr, once `timedScene` has finished its first frame, the real
    /// milliseconds since the loading scene asked for it (--startup-timing).
    bool startupTiming = false;
    int timedScene = 1;
    /// Called with the new host right after its physics joins it: a system added
    /// here comes next in each phase of a frame, before start-up timing, rendering
    /// and effects (one that watches each physics step as its contacts left it).
    std::function<void(Engine::Host&)> firstSystems;
};

/// What a game on the framework runs in: the host on the fixed clock (headless) or
/// the real one (window), its physics, effects and rendering, the overlays of the
/// simulated ad network and of the store review prompt (in a window they are what
/// shows ads and the prompt at all), the sound device (in a window), the UI's event
/// system, and the framework's types created by name. It tears them down in the
/// right order: the host, and with it every object's OnDestroy, goes before the
/// systems its components are registered with.
///
/// The scenes are the game's: register them (SceneManager::Register) before Start.
class Runtime {
public:
    explicit Runtime(const RuntimeConfig& config);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    const RuntimeConfig& config() const { return _config; }
    Engine::Host& host() { return *_host; }
    Engine::Physics2D& physics() { return *_physics; }
    /// Null when headless without `canRender`.
    Engine::RenderSystem* render() { return _render.get(); }
    /// Asked for a window, got none (no display): the render system fell back to
    /// drawing headless.
    bool windowMissing() const;
    /// Why the window is missing (empty when it is not).
    std::string windowProblem() const;

    /// The game's own end of a run, looked at after each frame (a bot that is done).
    std::function<bool()> stopWhen;

    /// Scripts the keys of the configuration and loads the first scene.
    void Start(int buildIndex);
    /// One frame; false once the run should end (quit, the frame limit, stopWhen).
    bool Step();
    /// Start (if needed) and step until the end.
    void Run(int buildIndex);
    bool started() const { return _started; }
    /// Frames run by Step.
    long long framesRun() const { return _ran; }
    /// Draws the current frame (headless) and writes it as PNG; false without a renderer.
    bool SaveScreenshot(const std::string& path);

private:
    bool LimitReached() const;

    RuntimeConfig _config;
    std::unique_ptr<Engine::Host> _host;
    std::unique_ptr<Engine::Physics2D> _physics;
    std::unique_ptr<Engine::FxSystem> _fx;
    std::unique_ptr<Engine::RenderSystem> _render;
    std::unique_ptr<Sdk::AdNetworkOverlay> _adOverlay;
    std::unique_ptr<Sdk::ReviewPromptOverlay> _reviewOverlay;
    std::unique_ptr<StartupTiming> _startupTiming;
    bool _started = false;
    long long _ran = 0;
};

} // namespace Kestrune::Core
