#pragma once
#include <string>

namespace Kestrune::Engine {

/// Where the app keeps its files: environment state of the current context (see
/// HostContext), so hosts on two threads can use two data folders.
class Paths {
public:
    /// The persistent data directory, without a trailing "/". By default the
    /// platform's per-user folder (SDL_GetPrefPath); `SetPersistentDataPath`
    /// (the --data-dir flag, tests) overrides it. The folder is created on first use.
    static std::string PersistentDataPath();
    static void SetPersistentDataPath(const std::string& path);

    /// The folder that holds the packaged assets (Resources/, fonts, content).
    static std::string AssetsPath();
    static void SetAssetsPath(const std::string& path);
};

} // namespace Kestrune::Engine
