#pragma once
#include <string>

namespace Kestrune::Engine {

/// Settings that the game reads and sets. The frame-rate cap and the product belong
/// to the environment of the current context (they outlive a host), the quit
/// request to the running host.
class Application {
public:
    /// Frame-rate cap of the real clock; 0 or less: uncapped.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static std::string productName();
    static std::string version();
    static void SetProduct(std::string name, std::string version);
    static bool isPaused();
    /// Asks the running host to stop after this frame.
    static void Quit();
    static bool quitRequested();
    static void ResetQuit();
};

} // namespace Kestrune::Engine
