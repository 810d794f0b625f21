#include "engine/platform/Resources.h"

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cerrno>

namespace Kestrune::Engine {

namespace {

/// How much one packaged file of a kind may hold: far above any real one, far
/// below what would take the machine's memory (an asset that is a link to an
/// endless device, a file gone wrong).
std::size_t CapFor(const std::string& file) {
    auto endsWith = [&](const char* ext) { return file.ends_with(ext); };
    if (endsWith(".json") || endsWith(".txt") || endsWith(".bytes")) return FileCaps::Table;
    if (endsWith(".png")) return FileCaps::Image;
    if (endsWith(".wav") || endsWith(".ogg")) return 64u << 20;
    return FileCaps::Any;
}

/// Through SDL_RWops, for a file the file system does not hold (inside an APK), with
/// the same cap.
std::optional<std::string> ReadWithRWops(const std::string& file, std::size_t cap) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (rw == nullptr) return std::nullopt;
    std::string data;
    char buf[4096];
    std::size_t n;
    while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0 && data.size() <= cap) data.append(buf, n);
    SDL_RWclose(rw);
    if (data.size() > cap) {
        Log::Error("[Resources] " + file + " is larger than " + std::to_string(cap >> 20) + " MiB; not loaded");
        return std::nullopt;
    }
    return data;
}

/// A packaged file: only a regular one (links are followed: a package may be made
/// of links), never blocking on a pipe or a device, within its kind's cap. Anything
/// else gives one error line that names the file.
std::optional<std::string> ReadPackaged(const std::string& file) {
    const std::size_t cap = CapFor(file);
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 && errno == ENOENT) return ReadWithRWops(file, cap);
    ReadStatus status = ReadStatus::Ok;
    auto bytes = ReadFile(file, cap, &status);
    if (status == ReadStatus::NotRegular)
        Log::Error("[Resources] " + file + " is not a regular file; not loaded");
    else if (status == ReadStatus::TooLarge)
        Log::Error("[Resources] " + file + " is larger than " + std::to_string(cap >> 20) + " MiB; not loaded");
    else if (status == ReadStatus::Failed)
        Log::Error("[Resources] " + file + " cannot be read; not loaded");
    return bytes;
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
        // Found by its name alone: opening it to see would wait on a pipe.
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0) return candidate;
        if (errno != ENOENT) continue;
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
    auto text = ReadPackaged(*file);
    // A UTF-8 byte-order mark is not part of the text.
    if (text && text->size() >= 3 && static_cast<unsigned char>((*text)[0]) == 0xEF &&
        static_cast<unsigned char>((*text)[1]) == 0xBB && static_cast<unsigned char>((*text)[2]) == 0xBF)
        text->erase(0, 3);
    return text;
}

std::optional<std::string> Resources::LoadBytes(const std::string& path) {
    auto file = Resolve(path);
    if (!file) return std::nullopt;
    return ReadPackaged(*file);
}

std::optional<std::string> Resources::ReadAsset(const std::string& relativePath) {
    if (!Safe(relativePath)) return std::nullopt;
    return ReadPackaged(Paths::AssetsPath() + "/" + relativePath);
}

} // namespace Kestrune::Engine
