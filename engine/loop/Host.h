#pragma once
#include "engine/core/World.h"
#include "engine/loop/FramePacer.h"
#include "engine/loop/HostSystem.h"

#include <chrono>
#include <cstdint>
#include <memory>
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
/// frame contract (see RunFrame). One host runs at a time; it installs itself as
/// the current one while it lives.
class Host {
public:
    explicit Host(HostConfig config = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    static Host& Current();
    static bool HasCurrent();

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

private:
    void LoadScene(int buildIndex);
    double NextFrameSeconds();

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
    Host* _previous = nullptr;
};

} // namespace Kestrune::Engine
