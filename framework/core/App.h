#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"
#include "engine/sequence/Sequence.h"

#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace Kestrune::Core {

class SlackLogger;

/// The device languages the platform can report; the values are the platform's.
enum class SystemLanguage {
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Korean = 23,
    Unknown = 43,
};

/// The bootstrap object of the loading scene. It lives for the whole process: it
/// caps the frame rate, brings up the outside services, forwards error lines to the
/// crash log (and, in development builds, to the chat channel), and hosts the
/// sequences that must outlive the loading scene.
class App : public Engine::Behaviour {
public:
    App();
    ~App() override;

    /// Starts `co` on the bootstrap object, so a scene change does not cut it short.
    /// False (with an error line) when there is no bootstrap object.
    static bool Coroutine(Engine::Sequence co);
    /// True from the third frame after the loading scene's first frame on.
    static bool IsInitialized();
    /// Always English: every localized lookup uses the English column.
    static SystemLanguage Language() { return SystemLanguage::English; }

    /// The registered instance, or null.
    static App* singleton();
    /// The error reporter of a development build; null otherwise.
    SlackLogger* slack() const { return _slack.get(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void Detach();
    void ActivateSocial();
    void InitErrorSender();
    Engine::Sequence InitFirebase();
    Engine::Sequence FirstFrame();
    void LogMessageReceiver(const std::string& condition, const std::string& stackTrace, Engine::LogType type);
    /// Reporter hand-off on the main thread (a line may be logged on any thread).
    static void ForwardToReporter(std::string condition, std::string stackTrace);

    bool _isInitialized = false;
    bool _duplicate = false;
    std::unique_ptr<SlackLogger> _slack;
    std::size_t _listener = 0;
    std::thread::id _mainThread;
    /// This app's host's queue, for lines that come from another thread.
    Engine::MainThread::Queue _mainQueue;
};

} // namespace Kestrune::Core
