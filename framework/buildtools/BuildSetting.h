#pragma once
#include <optional>
#include <string>

namespace Kestrune::BuildTools {

/// Per-build settings, read once from the packaged resource "<product>/BuildSetting"
/// (a JSON asset with "_dev", "_url", "_code", "_developer"; the product is the one
/// of Application::SetProduct, so "Kestrune/BuildSetting" for the ball game) and
/// cached for the process. When the asset is missing the load is retried on each access and the
/// values read as false / empty.
class BuildSetting {
public:
    bool _dev = false;
    std::string _url;
    std::string _code;
    std::string _developer;

    static bool IS_DEV();
    static std::string FIREBASE_URL();
    static std::string CODE();
    static std::string DEVELOPER();

    /// Tests and the --build-setting flag: use this file instead of the packaged
    /// asset (an empty path restores the asset). Drops the cache.
    static void OverridePath(const std::string& path);
    /// Drops the cache so the next access loads again.
    static void ResetCache();
    /// How many times the asset has been read (tests check it is read once).
    static int LoadCount();

private:
    static const BuildSetting* singleton();
};

} // namespace Kestrune::BuildTools
