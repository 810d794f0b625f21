#include "engine/platform/Paths.h"

#include "engine/platform/Env.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Product.h"

#include <SDL.h>

#include <cctype>

#ifndef KESTRUNE_DEFAULT_ASSETS_DIR
#define KESTRUNE_DEFAULT_ASSETS_DIR "assets"
#endif

namespace Kestrune::Engine {

namespace {
struct DataState {
    std::string path;
    bool explicitPath = false; ///< given by SetPersistentDataPath: no identity change moves it
    unsigned generation = 0;   ///< the product identity a default path was worked out for
};
DataState& Data() {
    static DataState s;
    return s;
}
std::string& AssetPath() {
    static std::string path;
    return path;
}
std::string TrimSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

#if defined(__linux__) && !defined(__ANDROID__)
// The freedesktop rule, kept here rather than left to SDL: an XDG_DATA_HOME that
// is empty or relative counts as unset (SDL takes an empty one as "" and would
// create the folder at the root), and the fallback is $HOME/.local/share.
std::string PerUserFolder(const std::string& organisation, const std::string& name) {
    std::string base;
    if (auto xdg = Env::Get("XDG_DATA_HOME"); xdg && xdg->front() == '/') {
        base = TrimSlash(*xdg);
    } else if (auto home = Env::Get("HOME"); home && home->front() == '/') {
        base = TrimSlash(*home);
        base = (base == "/" ? std::string() : base) + "/.local/share";
    }
    if (base.empty() || base == "/") return {};
    return base + "/" + organisation + "/" + name;
}
#else
std::string PerUserFolder(const std::string& organisation, const std::string& name) {
    char* pref = SDL_GetPrefPath(organisation.c_str(), name.c_str());
    if (!pref) return {};
    std::string path = TrimSlash(pref);
    SDL_free(pref);
    // What the platform put in front of "<organisation>/<name>" must not be the root.
    const std::string tail = "/" + organisation + "/" + name;
    if (path.ends_with(tail)) {
        const std::string base = path.substr(0, path.size() - tail.size());
        if (base.empty() || base == "/") return {};
    }
    return path;
}
#endif

std::string DefaultDataPath() {
    if (auto env = Env::Get("KESTRUNE_DATA_DIR")) return TrimSlash(*env);
    const std::string name = Product::Name();
    std::string path = PerUserFolder(Product::Organisation(), name);
    if (!path.empty()) return path;
    // No per-user folder (no HOME, or one at the root): a folder in the working
    // directory, named after the product.
    std::string local = "." + name + "-data";
    for (char& c : local) c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Log::Warning("[Paths] no per-user data folder; using " + local);
    return local;
}
} // namespace

std::string Paths::PersistentDataPath() {
    auto& s = Data();
    if (s.path.empty() || (!s.explicitPath && s.generation != Product::Generation())) {
        s.generation = Product::Generation();
        s.path = DefaultDataPath();
        CreateDirectories(s.path);
    }
    return s.path;
}

void Paths::SetPersistentDataPath(const std::string& path) {
    auto& s = Data();
    s.path = TrimSlash(path);
    s.explicitPath = !s.path.empty();
    if (s.explicitPath) CreateDirectories(s.path);
}

std::string Paths::AssetsPath() {
    auto& path = AssetPath();
    if (path.empty()) {
        if (auto env = Env::Get("KESTRUNE_ASSETS_DIR")) {
            path = TrimSlash(*env);
        } else {
            path = KESTRUNE_DEFAULT_ASSETS_DIR;
        }
    }
    return path;
}

void Paths::SetAssetsPath(const std::string& path) { AssetPath() = TrimSlash(path); }

} // namespace Kestrune::Engine
