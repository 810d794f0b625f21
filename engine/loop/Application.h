#pragma once
#include <string>

namespace Kestrune::Engine {

/// Process-level settings that the game reads and sets.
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
