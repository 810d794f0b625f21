#pragma once
#include <string>

namespace Kestrune::Engine {

/// Where the app keeps its files.
class Paths {
public:
    /// The persistent data directory, without a trailing "/". By default the
    /// platform's per-user folder (SDL_GetPrefPath); `SetPersistentDataPath`
    /// (the --data-dir flag, tests) overrides it. The folder is created on first use.
    static std::string PersistentDataPath();
    static void SetPersistentDataPath(const std::string& path);

    /// The folder that holds the game's packaged assets (Resources/, fonts, content),
    /// without a trailing "/". Found on first use: `SetAssetsPath`, else the
    /// environment variable KESTRUNE_ASSETS_DIR, else `FindPackagedAssets` for the
    /// running executable. When none is found it logs an error once and gives the
    /// folder "assets" beside the executable, so that every failed read names it.
    static std::string AssetsPath();
    /// Overrides the assets folder; an empty path finds it again on next use.
    static void SetAssetsPath(const std::string& path);

    /// Where the package of an executable named `executableName` in
    /// `executableFolder` lies: the folder "assets" beside it (a build tree, or a
    /// game folder moved as a whole), else "../share/<executableName>" (an installed
    /// game, bin/ and share/ under one prefix). Empty when neither folder exists.
    static std::string FindPackagedAssets(const std::string& executableFolder, const std::string& executableName);
};

} // namespace Kestrune::Engine
