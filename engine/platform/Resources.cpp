/*
 * Turns resource paths into files under the assets folder and reads them whole through SDL.
 * LoadText and LoadBytes go through Resolve, which checks the path and tries the extensions;
 * ReadAsset expects the extension in its path and tries no others. A file that cannot be opened
 * gives nullopt, while an empty one gives an empty string.
 */
#include "engine/platform/Resources.h"

#include "engine/platform/Paths.h"

#include <SDL.h>

namespace Kestrune::Engine {

namespace {

std::optional<std::string> ReadWithRWops(const std::string& file) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (rw == nullptr) return std::nullopt;
    Sint64 size = SDL_RWsize(rw);
    std::string data;
    if (size > 0) {
        data.resize(static_cast<std::size_t>(size));
        std::size_t got = SDL_RWread(rw, data.data(), 1, data.size());
        data.resize(got);
    } else {
        // SDL gives a negative size when it cannot tell the length, so the stream is read in
        // chunks until it ends.
        char buf[4096];
        std::size_t n;
        while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) data.append(buf, n);
    }
    SDL_RWclose(rw);
    return data;
}

bool Safe(const std::string& path) {
    // A resource path names a file inside the package; it never climbs out of it.
    if (path.empty() || path.front() == '/') return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Only a whole part counts: "a/../b" is refused at its second part, while "a..b" passes.
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

} // namespace

std::optional<std::string> Resources::Resolve(const std::string& path) {
    if (!Safe(path)) return std::nullopt;
    static const char* extensions[] = {".json", ".txt", ".bytes", ".png"};
    const std::string base = Paths::AssetsPath() + "/Resources/" + path;
    for (const char* ext : extensions) {
        std::string candidate = base + ext;
        // Opening the file is the existence test, as this also works for files inside an APK.
        if (SDL_RWops* rw = SDL_RWFromFile(candidate.c_str(), "rb")) {
            SDL_RWclose(rw);
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    auto file = Resolve(path);
    if (!file) return std::nullopt;
    auto text = ReadWithRWops(*file);
    // A UTF-8 byte-order mark is not part of the text.
    if (text && text->size() >= 3 && static_cast<unsigned char>((*text)[0]) == 0xEF &&
        static_cast<unsigned char>((*text)[1]) == 0xBB && static_cast<unsigned char>((*text)[2]) == 0xBF)
        text->erase(0, 3);
    return text;
}

std::optional<std::string> Resources::LoadBytes(const std::string& path) {
    auto file = Resolve(path);
    if (!file) return std::nullopt;
    return ReadWithRWops(*file);
}

std::optional<std::string> Resources::ReadAsset(const std::string& relativePath) {
    if (!Safe(relativePath)) return std::nullopt;
    return ReadWithRWops(Paths::AssetsPath() + "/" + relativePath);
}

} // namespace Kestrune::Engine
