#include "engine/loop/Application.h"

#include "engine/loop/Host.h"
#include "engine/platform/HostContext.h"

namespace Kestrune::Engine {

namespace {
struct Settings {
    int fps = 0;
    std::string product = "Kestrune";
    std::string version = "0.1.0";
};
struct RunState {
    bool quit = false;
};
constinit ContextLocal<Settings, ContextScope::Environment> gSettings;
constinit ContextLocal<RunState> gRun;
Settings& S() { return gSettings.Get(); }
} // namespace

int Application::targetFrameRate() { return S().fps; }
void Application::SetTargetFrameRate(int fps) { S().fps = fps; }
std::string Application::productName() { return S().product; }
std::string Application::version() { return S().version; }
void Application::SetProduct(std::string name, std::string version) {
    S().product = std::move(name);
    S().version = std::move(version);
}
bool Application::isPaused() { return Host::HasCurrent() && Host::Current().paused(); }
void Application::Quit() { gRun.Get().quit = true; }
bool Application::quitRequested() { return gRun.Get().quit; }
void Application::ResetQuit() { gRun.Get().quit = false; }

} // namespace Kestrune::Engine
