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
    /// The product identity (see Product): the name drives the data folder, the
    /// packaged settings folder, the window title and the HTTP user agent. A game
    /// sets it first thing in main, before anything reads a path; an empty
    /// `organisation` means the name. False (error line, identity kept) for a name
    /// that cannot be a folder name.
    static bool SetProduct(std::string name, std::string version, std::string organisation = {});
    static std::string productName();
    static std::string version();
    static std::string organisation();
    static bool isPaused();
    /// Asks the running host to stop after this frame.
    static void Quit();
    static bool quitRequested();
    static void ResetQuit();
};

} // namespace Kestrune::Engine
