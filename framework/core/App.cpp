#include "framework/core/App.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/MainThread.h"
#include "framework/ads/AdManager.h"
#include "framework/buildtools/BuildSetting.h"
#include "framework/core/Analytics.h"
#include "framework/core/SlackLogger.h"
#include "sdk/Services.h"

namespace Kestrune::Core {

namespace {

struct Registry {
    Engine::Ref<App> singleton;
};

constinit Engine::ContextLocal<Registry> gRegistry; // per host: the bootstrap object of its world
Registry& R() { return gRegistry.Get(); }

} // namespace

App::App() = default;

// OnDestroy has detached already unless Awake never ran; the listener must go either way.
App::~App() { Detach(); }

App* App::singleton() { return R().singleton.get(); }

bool App::Coroutine(Engine::Sequence co) {
    App* host = singleton();
    if (!host) {
        Engine::Log::Error("[App.Coroutine] 부트스트랩 객체가 없어 시퀀스를 시작할 수 없습니다.");
        return false;
    }
    return host->StartSequence(std::move(co));
}

bool App::IsInitialized() {
    App* app = singleton();
    return app && app->_isInitialized;
}

// Creation step: runs before any first frame of the loading scene.
void App::Awake() {
    _isInitialized = false;
    _mainThread = std::this_thread::get_id();
    _mainQueue = Engine::MainThread::Here();
    Engine::Application::SetTargetFrameRate(60);

    auto& r = R();
    if (!r.singleton) {
        r.singleton = this;
    } else if (r.singleton.get() != this) {
        // A second bootstrap object removes itself and stops here: carrying on
        // would bring the services up twice and leave a log listener behind that
        // points at an object about to be freed.
        _duplicate = true;
        Engine::Destroy(gameObject());
        return;
    }

    ActivateSocial();
    InitErrorSender();
    StartSequence("InitFirebase", InitFirebase());
}

void App::Start() {
    if (_duplicate) return;
    StartSequence(FirstFrame());
}

void App::OnDestroy() { Detach(); }

void App::Detach() {
    // Only a torn-down host destroys the bootstrap object; nothing may keep
    // pointing at it afterwards.
    if (_listener != 0) Engine::Log::RemoveListener(_listener);
    _listener = 0;
    if (R().singleton.get() == this) R().singleton = nullptr;
}

void App::OnApplicationPause(bool paused) {
    if (_duplicate) return;
    // A paused app may be killed without another word: buffered events go to disk.
    Sdk::Services::OnApplicationPause(paused);
    if (!paused) ActivateSocial();
}

void App::ActivateSocial() {
    Sdk::Social& social = Sdk::Services::Social();
    if (social.IsInitialized()) {
        social.ActivateApp();
    } else {
        // Looked up again when the platform is up: the service in use then gets it.
        social.Init([] { Sdk::Services::Social().ActivateApp(); });
    }
}

void App::InitErrorSender() {
    if (BuildTools::BuildSetting::IS_DEV()) {
        _slack = std::make_unique<SlackLogger>();
        _slack->SetupAdditionalData("Device Name", Engine::Device::Name());
        _slack->SetupAdditionalData("Device Model", Engine::Device::Model());
        _slack->SetupAdditionalData("Operating System", Engine::Device::OperatingSystem());
    }
    _listener =
        Engine::Log::AddListener([this](const std::string& condition, const std::string& stackTrace,
                                        Engine::LogType type) { LogMessageReceiver(condition, stackTrace, type); });
}

Engine::Sequence App::InitFirebase() {
    // The continuation may run on a worker thread: it only writes a log line.
    Sdk::Services::AppAnalytics().CheckDependencies([](Sdk::DependencyStatus status) {
        if (status != Sdk::DependencyStatus::Available)
            Engine::Log::Error(std::string("Could not resolve all Firebase dependencies ") +
                               Sdk::DependencyStatusName(status));
    });
    co_await Engine::Wait::NextFrame{};
}

Engine::Sequence App::FirstFrame() {
    Ads::AdManager::Init();
    gameObject()->DontDestroyOnLoad();
    co_await Engine::Wait::NextFrame{};
    co_await Engine::Wait::NextFrame{};
    Analytics::Init();
    co_await Engine::Wait::NextFrame{};
    _isInitialized = true;
}

// The forwarding rule of the whole system: error and exception lines only.
void App::LogMessageReceiver(const std::string& condition, const std::string& stackTrace, Engine::LogType type) {
    if (type != Engine::LogType::Error && type != Engine::LogType::Exception) return;
    if (_slack) {
        if (std::this_thread::get_id() == _mainThread) {
            _slack->SendToRemote(condition, stackTrace);
        } else {
            // Reports run as sequences of the main thread; a line from a worker
            // (the dependency check's continuation) is handed over between frames.
            _mainQueue.Post([condition, stackTrace] { ForwardToReporter(condition, stackTrace); });
        }
    }
    // The condition is the entry's first line, its trace the rest (the crash log
    // refers to a trace it holds already by that split).
    Sdk::Services::AppAnalytics().CrashLog(stackTrace.empty() ? condition : condition + "\n" + stackTrace);
}

void App::ForwardToReporter(std::string condition, std::string stackTrace) {
    if (App* app = singleton(); app && app->_slack) app->_slack->SendToRemote(condition, stackTrace);
}

} // namespace Kestrune::Core
