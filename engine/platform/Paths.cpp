#include "engine/platform/Paths.h"

#include "engine/platform/Files.h"
#include "engine/platform/HostContext.h"

#include <SDL.h>

#include <cstdlib>

#ifndef KESTRUNE_DEFAULT_ASSETS_DIR
#define KESTRUNE_DEFAULT_ASSETS_DIR "assets"
#endif

namespace Kestrune::Engine {

namespace {
struct Folders {
    std::string data;
    std::string assets;
};
constinit ContextLocal<Folders, ContextScope::Environment> gFolders;
std::string& DataPath() { return gFolders.Get().data; }
std::string& AssetPath() { return gFolders.Get().assets; }
std::string TrimSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}
} // namespace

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
            path = KESTRUNE_DEFAULT_ASSETS_DIR;
        }
    }
    return path;
}

void Paths::SetAssetsPath(const std::string& path) { AssetPath() = TrimSlash(path); }

} // namespace Kestrune::Engine
