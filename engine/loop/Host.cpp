#include "engine/loop/Host.h"

#include "engine/core/SceneManager.h"
#include "engine/loop/Application.h"
#include "engine/loop/FailureScreen.h"
#include "engine/loop/Time.h"
#include "engine/platform/Assert.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Http.h"
#include "engine/platform/Input.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Random.h"

#include <algorithm>
#include <thread>

namespace Kestrune::Engine {

namespace {
struct CurrentHost {
    Host* host = nullptr;
};
constinit ContextLocal<CurrentHost> gCurrent;
} // namespace

// The context is new, so time, input, the scene state and the quit request start
// from their defaults; only what the configuration sets is set here.
Host::Host(HostConfig config)
    : _context(std::make_unique<HostContext>(HostContext::Current())), _bind(*_context), _config(config) {
    gCurrent.Get().host = this;
    Time::Mutable().fixedDeltaTime = _config.fixedDeltaTime;
    Random::InitState(_config.seed);
    _start = _lastFrame = std::chrono::steady_clock::now();
    if (_config.fixedClock) {
        // Local time follows the simulated clock from the moment the host starts.
        DateTime base = DateTime::Now();
        DateTime::SetNowSource([base] { return base.AddSeconds(Time::realtimeSinceStartup()); });
    }
}

Host::~Host() {
    // Teardown callbacks run while this host is still the current one, and what
    // they write to the preferences is saved with the rest.
    _world.DestroyAll();
    Prefs::Save();
    // The world goes next (while this host's context is still current), then the context.
    gCurrent.Get().host = nullptr;
}

Host& Host::Current() {
    Host* host = gCurrent.Get().host;
    KESTRUNE_ASSERT(host, "Host::Current() outside a host");
    return *host;
}
bool Host::HasCurrent() { return gCurrent.Get().host != nullptr; }

void Host::AddSystem(HostSystem* system) { _systems.push_back(system); }
void Host::RemoveSystem(HostSystem* system) { std::erase(_systems, system); }

long long Host::frameCount() const { return Time::frameCount(); }

bool Host::LoadSceneNow(int buildIndex) {
    if (!SceneManager::IsRegistered(buildIndex)) {
        Log::Error("[Host.LoadSceneNow] no scene with build index " + std::to_string(buildIndex));
        return false;
    }
    if (_inFrame) {
        // Freeing the scene now would pull objects, behaviours and sequences out
        // from under the phase that is running; the frame's end is the safe point.
        SceneManager::LoadScene(buildIndex);
        return true;
    }
    LoadScene(buildIndex);
    return true;
}

void Host::LoadScene(int buildIndex) {
    const SceneManager::Builder* builder = SceneManager::BuilderOf(buildIndex);
    if (!builder) return;
    for (HostSystem* s : _systems) s->BeforeSceneUnload();
    _world.DestroySceneObjects();
    _world.FlushDestroyed();
    SceneManager::SetActive(buildIndex);
    _world.currentScene = buildIndex;
    _world.BeginBuild();
    std::string failure;
    try {
        (*builder)();
    } catch (const std::exception& e) {
        failure = e.what();
        if (failure.empty()) failure = "an error without a message";
    } catch (...) {
        failure = "an unknown error";
    }
    if (!failure.empty()) {
        // Half a scene must not run: its Awakes and Updates would meet whatever the
        // build did not get to make. It goes before a single Awake, and a screen
        // that says so takes its place.
        Log::Exception("[Host.LoadScene] scene " + std::to_string(buildIndex) + " failed to build: " + failure);
        const std::string reason = "Scene " + std::to_string(buildIndex) + " failed to build: " + failure;
        if (_sceneFailure.empty()) _sceneFailure = reason;
        _world.DestroySceneObjects();
        _world.FlushDestroyed();
        try {
            BuildFailureScreen(reason);
        } catch (const std::exception& e) {
            Log::Exception(std::string("[Host.LoadScene] the failure screen failed too: ") + e.what());
        }
    }
    // Always closed, or no Awake would ever run again.
    _world.EndBuild();
}

double Host::NextFrameSeconds() {
    if (_config.fixedClock) return _config.fixedFrameSeconds;
    using namespace std::chrono;
#ifndef __EMSCRIPTEN__
    // The deadline comes from the pacer's grid, never from the wake-up time, or
    // every late wake-up would slow the rate a little more.
    const auto due = _pacer.Next(steady_clock::now(), Application::targetFrameRate());
    if (steady_clock::now() < due) std::this_thread::sleep_until(due);
#endif
    // (In a page the browser paces frames with its animation frames; a wait here
    // would spin.)
    auto now = steady_clock::now();
    double dt = duration<double>(now - _lastFrame).count();
    _lastFrame = now;
    return dt;
}

void Host::SetPaused(bool paused) {
    if (_paused == paused) return;
    _paused = paused;
    _world.BroadcastApplicationPause(paused);
}

// The frame contract. Every step of a frame is here, in order, with its reason.
void Host::RunFrame() {
    auto& t = Time::Mutable();
    _inFrame = true;

    // 0. Work posted to the main thread (SDK callbacks, worker results), finished
    //    HTTP transfers and the window's events arrive between frames, never
    //    inside a phase; a sequence awaiting a request resumes in phase 4.
    MainThread::Drain();
    Http::Poll();
    for (HostSystem* s : _systems) s->PumpEvents(*this);

    // Frame time: scaled, capped so that a stall does not explode the physics.
    double real = NextFrameSeconds();
    if (_config.fixedClock) _simulated += real;
    t.realtime = _config.fixedClock ? _simulated
                                    : std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
    t.unscaledDeltaTime = static_cast<float>(std::min(real, static_cast<double>(_config.maxDeltaTime)));
    // Paused, game time stands still (see SetPaused); menus still update.
    t.deltaTime = _paused ? 0.f : t.unscaledDeltaTime * t.timeScale;
    if (t.frameCount > 0) t.time += t.deltaTime;

    // 1. Input: the pointer's down/up/held for this frame, once.
    Input::Latch(t.frameCount);

    // Start runs once before a behaviour's first FixedUpdate or Update.
    _world.RunPendingStarts();

    // 2. Fixed steps: FixedUpdate, one physics step, then that step's contacts,
    //    dispatched after the world has stepped so callbacks may change bodies.
    _fixedAccumulator += t.deltaTime;
    int steps = 0;
    while (_fixedAccumulator >= t.fixedDeltaTime && steps < _config.maxFixedStepsPerFrame) {
        t.inFixedStep = true;
        _world.FixedUpdateAll();
        for (HostSystem* s : _systems) s->FixedStep(t.fixedDeltaTime);
        t.inFixedStep = false;
        _fixedAccumulator -= t.fixedDeltaTime;
        ++steps;
    }
    if (steps == _config.maxFixedStepsPerFrame)
        _fixedAccumulator = std::min(_fixedAccumulator, static_cast<double>(t.fixedDeltaTime));

    // Objects made by contact callbacks start before their first Update.
    _world.RunPendingStarts();

    // 3. Update, in creation order, over a snapshot.
    _world.UpdateAll();

    // 4. Sequences that are due, then delayed calls whose time has come.
    _world.ResumeSequences(false);
    _world.RunDelayedCalls();

    // 5. LateUpdate, then animators and particles.
    _world.LateUpdateAll();
    for (HostSystem* s : _systems) s->LateFrame(t.deltaTime);

    // 6. Render: world camera, UI canvases, overlays.
    for (HostSystem* s : _systems) s->Render();

    // 7. Sequences waiting for the end of the frame see the finished picture.
    _world.ResumeSequences(true);
    for (HostSystem* s : _systems) s->EndFrame();

    // 8. Free what was destroyed, keep changed prefs on disk, then a requested
    //    scene load replaces the scene for the next frame.
    _world.FlushDestroyed();
    Prefs::SaveWhenDue();
    _inFrame = false;
    if (auto load = SceneManager::TakePendingLoad()) LoadScene(*load);

    ++t.frameCount;
    if (Application::quitRequested()) _quit = true;
}

void Host::Run(long long frames) {
    long long ran = 0;
    while (!_quit && (frames <= 0 || ran < frames)) {
        RunFrame();
        ++ran;
    }
}

} // namespace Kestrune::Engine
