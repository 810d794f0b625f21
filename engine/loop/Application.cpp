#include "engine/loop/Application.h"

#include "engine/loop/Host.h"
#include "engine/platform/Product.h"

namespace Kestrune::Engine {

namespace {
struct State {
    int fps = 0;
    bool quit = false;
};
State& S() {
    static State s;
    return s;
}
} // namespace

int Application::targetFrameRate() { return S().fps; }
void Application::SetTargetFrameRate(int fps) { S().fps = fps; }
std::string Application::productName() { return Product::Name(); }
std::string Application::version() { return Product::Version(); }
std::string Application::organisation() { return Product::Organisation(); }
bool Application::SetProduct(std::string name, std::string version, std::string organisation) {
    return Product::Set(std::move(name), std::move(version), std::move(organisation));
}
bool Application::isPaused() { return Host::HasCurrent() && Host::Current().paused(); }
void Application::Quit() { S().quit = true; }
bool Application::quitRequested() { return S().quit; }
void Application::ResetQuit() { S().quit = false; }

} // namespace Kestrune::Engine
