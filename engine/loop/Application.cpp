#include "engine/loop/Application.h"

#include "engine/loop/Host.h"

namespace Kestrune::Engine {

namespace {
struct State {
    int fps = 0;
    std::string product = "Kestrune";
    std::string version = "0.1.0";
    bool quit = false;
};
State& S() {
    static State s;
    return s;
}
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
void Application::Quit() { S().quit = true; }
bool Application::quitRequested() { return S().quit; }
void Application::ResetQuit() { S().quit = false; }

} // namespace Kestrune::Engine
