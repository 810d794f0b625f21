/*
 * Keeps two values of its own, the frame-rate cap and the quit flag, and passes the other calls on
 * to Product or the current host. Quit only raises the flag; Host::RunFrame reads it at the end of
 * the frame.
 */
#include "engine/loop/Application.h"

#include "engine/loop/Host.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Product.h"

namespace Kestrune::Engine {

namespace {
struct Settings {
    int fps = 0;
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
std::string Application::productName() { return Product::Name(); }
std::string Application::version() { return Product::Version(); }
std::string Application::organisation() { return Product::Organisation(); }
bool Application::SetProduct(std::string name, std::string version, std::string organisation) {
    return Product::Set(std::move(name), std::move(version), std::move(organisation));
}
// HasCurrent comes first because Host::Current asserts without a host; outside one the answer is
// false.
bool Application::isPaused() { return Host::HasCurrent() && Host::Current().paused(); }
void Application::Quit() { gRun.Get().quit = true; }
bool Application::quitRequested() { return gRun.Get().quit; }
// Clears only this flag, not the copy a host has already taken.
void Application::ResetQuit() { gRun.Get().quit = false; }

} // namespace Kestrune::Engine
