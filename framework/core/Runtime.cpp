#include "framework/core/Runtime.h"

#include "engine/audio/AudioService.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/fx/FxSystem.h"
#include "engine/loop/Host.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "framework/ads/AdManager.h"
#include "framework/core/StartupTiming.h"
#include "framework/statics/Parser.h"
#include "sdk/ads/AdMediation.h"
#include "sdk/ads/AdNetworkOverlay.h"
#include "sdk/review/ReviewPromptOverlay.h"

namespace Kestrune::Core {

using namespace Engine;

Runtime::Runtime(const RuntimeConfig& config) : _config(config) {
    HostConfig hc;
    hc.fixedClock = config.headless || config.fixedClock;
    hc.seed = config.seed;
    _host = std::make_unique<Host>(hc);
    _physics = std::make_unique<Physics2D>(*_host);
    if (config.firstSystems) config.firstSystems(*_host);
    _fx = std::make_unique<FxSystem>();
    if (config.startupTiming) {
        // Ahead of every other system, so it sees the request before the frame is drawn.
        _startupTiming = std::make_unique<StartupTiming>(config.timedScene);
        _host->AddSystem(_startupTiming.get());
    }
    if (!config.headless || config.canRender) {
        RenderConfig rc;
        rc.headless = config.headless;
        rc.quietWithoutWindow = config.quietWithoutWindow;
        rc.fitToDisplay = config.fitToDisplay;
        rc.fullscreen = config.fullscreen;
        rc.pauseOnFocusLoss = config.pauseOnFocusLoss;
        rc.resumeOnRestore = config.resumeOnRestore;
        _render = std::make_unique<RenderSystem>(rc);
        // Headless runs draw only the picture they are asked for, so balance runs
        // and tests go at simulation speed; a window draws every frame.
        if (!config.headless) {
            _host->AddSystem(_render.get());
            // The simulated network draws its full-screen ads and banner in a window.
            _adOverlay = std::make_unique<Sdk::AdNetworkOverlay>(Sdk::AdMediation::Simulated(), *_render);
            _reviewOverlay = std::make_unique<Sdk::ReviewPromptOverlay>(*_render);
            _host->AddSystem(_reviewOverlay.get());
        } else if (config.drawOverlays) {
            // Pictures of a headless run show the ads as a window would; they still
            // close by themselves.
            _adOverlay = std::make_unique<Sdk::AdNetworkOverlay>(Sdk::AdMediation::Simulated(), *_render, false);
        }
    }
    if (!config.headless && _render && !_render->headless()) Audio::OpenDevice();
    if (config.adsOff) Ads::AdManager::Enable(false);
    _host->AddSystem(_fx.get());
    if (!EventSystem::current()) {
        GameObject* es = CreateGameObject("EventSystem");
        es->AddComponent<EventSystem>();
        es->DontDestroyOnLoad();
    }
    Statics::RegisterTypes();
}

Runtime::~Runtime() {
    // The world goes before the systems its components are registered with.
    _adOverlay.reset();
    if (_reviewOverlay) _host->RemoveSystem(_reviewOverlay.get());
    _reviewOverlay.reset();
    _host.reset();
    if (!_config.headless) Audio::Set(nullptr); // the device closes with the run
}

bool Runtime::windowMissing() const { return !_config.headless && _render && _render->headless(); }

std::string Runtime::windowProblem() const { return windowMissing() ? _render->windowProblem() : std::string(); }

void Runtime::Start(int buildIndex) {
    _started = true;
    for (const auto& [frame, key] : _config.keys) Input::ScriptKey(frame, key);
    _host->LoadSceneNow(buildIndex);
}

bool Runtime::LimitReached() const { return _host->quitRequested() || (_config.frames > 0 && _ran >= _config.frames); }

bool Runtime::Step() {
    if (LimitReached()) return false;
    _host->RunFrame();
    ++_ran;
    // Headless, nobody reads the failure screen: the run ends and says why.
    if (_config.headless && !_host->sceneFailure().empty()) return false;
    if (_startupTiming) _startupTiming->AfterFrame();
    if (stopWhen && stopWhen()) return false;
    return !LimitReached();
}

void Runtime::Run(int buildIndex) {
    if (!_started) Start(buildIndex);
    while (Step()) {}
}

bool Runtime::SaveScreenshot(const std::string& path) {
    if (!_render) return false;
    if (_config.headless) _render->DrawFrame();
    return _render->SaveScreenshot(path);
}

} // namespace Kestrune::Core
