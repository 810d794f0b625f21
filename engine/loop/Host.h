#pragma once
#include "engine/core/World.h"
#include "engine/loop/FramePacer.h"
#include "engine/loop/HostSystem.h"
#include "engine/platform/HostContext.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kestrune::Engine {

struct HostConfig {
    /// Fixed clock: every frame lasts exactly `fixedFrameSeconds` and nothing waits
    /// on the wall clock (headless runs, tests). Otherwise the real clock with the
    /// frame-rate cap of Application.
    bool fixedClock = true;
    double fixedFrameSeconds = 1.0 / 60.0;
    float fixedDeltaTime = 0.02f;
    int maxFixedStepsPerFrame = 5;
    float maxDeltaTime = 1.f / 3.f;
    std::uint32_t seed = 1;
};

/// The frame loop. It owns the world and drives it and its systems through the
/// frame contract (see RunFrame).
///
/// Each host owns a context (see HostContext), made in the environment that is
/// current on this thread when the host is constructed, and bound on this thread
/// for the host's lifetime: the static facades (Time, Input, Random, SceneManager,
/// Application, Http, MainThread, ...) reach this host's state while it lives.
/// Hosts on different threads are independent; a host is used on the thread that
/// made it.
class Host {
public:
    explicit Host(HostConfig config = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    /// The host of the current context; HasCurrent() is false outside a host.
    static Host& Current();
    static bool HasCurrent();

    /// The context this host owns; it is current on this thread while the host lives.
    HostContext& context() { return *_context; }
    World& world() { return _world; }
    const HostConfig& config() const { return _config; }

    /// Systems are not owned; they must outlive the host or be removed.
    void AddSystem(HostSystem* system);
    void RemoveSystem(HostSystem* system);

    /// Loads a scene at once (start-up); later loads go through SceneManager.
    bool LoadSceneNow(int buildIndex);

    /// One frame, in the order of the frame contract.
    void RunFrame();
    /// Runs frames until `frames` have run (0: until quit) or Application::Quit.
    void Run(long long frames = 0);
    void RequestQuit() { _quit = true; }
    bool quitRequested() const { return _quit; }

    /// App pause and resume (window minimised, app sent to the background, the
    /// player's pause). A change tells every behaviour (OnApplicationPause). While
    /// paused, game time stands still: deltaTime is 0, so no fixed step, physics,
    /// timed wait, delayed call, animator or particle moves on, while Update still
    /// runs (a pause menu works) and unscaledDeltaTime keeps real time.
    void SetPaused(bool paused);
    bool paused() const { return _paused; }

    long long frameCount() const;

    /// Why a scene load failed to build (the first; "" while none has): that scene
    /// was dropped and a failure screen shows instead.
    const std::string& sceneFailure() const { return _sceneFailure; }

private:
    void LoadScene(int buildIndex);
    double NextFrameSeconds();

    // First: everything below lives in this context and is torn down while it is current.
    std::unique_ptr<HostContext> _context;
    HostContext::Bind _bind;
    HostConfig _config;
    World _world;
    std::vector<HostSystem*> _systems;
    double _fixedAccumulator = 0.0;
    bool _quit = false;
    bool _paused = false;
    std::chrono::steady_clock::time_point _start;
    std::chrono::steady_clock::time_point _lastFrame;
    FramePacer _pacer;
    double _simulated = 0.0;
    bool _inFrame = false; ///< inside RunFrame's phases (a scene load must wait)
    std::string _sceneFailure;
};

} // namespace Kestrune::Engine
