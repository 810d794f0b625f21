#include "engine/platform/Paths.h"

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

#include <SDL.h>

#include <cstdlib>

#if defined(__linux__)
#include <unistd.h>

#include <climits>
#endif

namespace Kestrune::Engine {

namespace {
std::string& DataPath() {
    static std::string path;
    return path;
}
std::string& AssetPath() {
    static std::string path;
    return path;
}
std::string TrimSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// The folder of the running executable, with a trailing '/'; "./" when the
// platform cannot tell.
std::string ExecutableFolder() {
    std::string base = "./";
    if (char* sdl = SDL_GetBasePath()) {
        base = sdl;
        SDL_free(sdl);
    }
    if (base.back() != '/') base += '/';
    return base;
}

// The file name of the running executable; empty where the platform cannot tell
// (there only the folder beside the executable is looked at).
std::string ExecutableName() {
#if defined(__linux__)
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
        const std::string full(path, static_cast<std::size_t>(n));
        return full.substr(full.find_last_of('/') + 1);
    }
#endif
    return {};
}
} // namespace

std::string Paths::FindPackagedAssets(const std::string& executableFolder, const std::string& executableName) {
    std::string folder = executableFolder.empty() ? std::string("./") : executableFolder;
    if (folder.back() != '/') folder += '/';
    if (DirectoryExists(folder + "assets")) return folder + "assets";
    if (!executableName.empty() && DirectoryExists(folder + "../share/" + executableName)) return folder + "../share/" + executableName;
    return {};
}

std::string Paths::PersistentDataPath() {
    auto& path = DataPath();
    if (path.empty()) {
        if (const char* env = std::getenv("KESTRUNE_DATA_DIR"); env && *env) {
            path = TrimSlash(env);
        } else if (char* pref = SDL_GetPrefPath("Kestrune", "Kestrune")) {
            path = TrimSlash(pref);
            SDL_free(pref);
        } else {
            path = ".kestrune-data";
        }
        CreateDirectories(path);
    }
    return path;
}

void Paths::SetPersistentDataPath(const std::string& path) {
    DataPath() = TrimSlash(path);
    CreateDirectories(DataPath());
}

std::string Paths::AssetsPath() {
    auto& path = AssetPath();
    if (path.empty()) {
        if (const char* env = std::getenv("KESTRUNE_ASSETS_DIR"); env && *env) {
            path = TrimSlash(env);
        } else {
            const std::string folder = ExecutableFolder();
            path = FindPackagedAssets(folder, ExecutableName());
            if (path.empty()) {
                // Reads then fail with this path in their messages.
                path = folder + "assets";
                Log::Error("[Paths] no packaged assets beside the executable (" + path +
                           ") or in ../share/ beside it; set KESTRUNE_ASSETS_DIR to the game's assets folder");
            }
        }
    }
    return path;
}

void Paths::SetAssetsPath(const std::string& path) { AssetPath() = TrimSlash(path); }

} // namespace Kestrune::Engine
