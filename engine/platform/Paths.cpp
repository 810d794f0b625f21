#include "engine/platform/Paths.h"

#include "engine/platform/Env.h"
#include "engine/platform/Files.h"
#include "engine/platform/FolderHandle.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"
#include "engine/platform/Product.h"

#include <SDL.h>

#include <cctype>

#if defined(__linux__)
#include <unistd.h>

#include <climits>
#endif

namespace Kestrune::Engine {

namespace {
struct DataState {
    std::string path;
    bool explicitPath = false; ///< given by SetPersistentDataPath: no identity change moves it
    unsigned generation = 0;   ///< the product identity a default path was worked out for
};
struct Folders {
    DataState data;
    std::string assets;
};
constinit ContextLocal<Folders, ContextScope::Environment> gFolders;
DataState& Data() { return gFolders.Get().data; }
std::string& AssetPath() { return gFolders.Get().assets; }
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
    if (!executableName.empty() && DirectoryExists(folder + "../share/" + executableName))
        return folder + "../share/" + executableName;
    return {};
}

std::string Paths::PersistentDataPath() {
    auto& s = Data();
    if (s.path.empty() || (!s.explicitPath && s.generation != Product::Generation())) {
        s.generation = Product::Generation();
        s.path = DefaultDataPath();
        FolderHandle::AddDataRoot(s.path);
        CreateDirectories(s.path);
    }
    return s.path;
}

void Paths::SetPersistentDataPath(const std::string& path) {
    auto& s = Data();
    s.path = TrimSlash(path);
    s.explicitPath = !s.path.empty();
    if (s.explicitPath) {
        FolderHandle::AddDataRoot(s.path);
        CreateDirectories(s.path);
    }
}

std::string Paths::AssetsPath() {
    auto& path = AssetPath();
    if (path.empty()) {
        if (auto env = Env::Get("KESTRUNE_ASSETS_DIR")) {
            path = TrimSlash(*env);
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
