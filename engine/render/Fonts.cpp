#include "engine/render/Fonts.h"

#include "engine/platform/Files.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"

#include <SDL_ttf.h>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace Kestrune::Engine {

namespace {
std::mutex& LibraryMutex() {
    static std::mutex m;
    return m;
}

struct State {
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() { Close(); }
    void Close() {
        std::lock_guard lock(LibraryMutex());
        for (auto& [key, font] : fonts) TTF_CloseFont(font);
        fonts.clear();
        for (auto& file : files) file.reset();
        if (started) TTF_Quit();
        started = false;
    }

    bool started = false;
    std::map<std::pair<int, bool>, TTF_Font*> fonts;
    /// Each face's file, read once: every size opens from these bytes instead of
    /// reading and parsing the file again. They outlive the fonts made from them.
    std::optional<std::string> files[2];
    std::set<std::string> reported;
};
// Faces per environment (a face is used by one thread at a time); SDL2_ttf's
// start and the opening and closing of faces touch its one FreeType library, so
// those go one at a time across the process.
constinit ContextLocal<State, ContextScope::Environment> gFonts;
State& S() { return gFonts.Get(); }
} // namespace

std::string Fonts::FilePath(bool bold) {
    return Paths::AssetsPath() + (bold ? "/fonts/DejaVuSans-Bold.ttf" : "/fonts/DejaVuSans.ttf");
}

TTF_Font* Fonts::Get(int pixelSize, bool bold) {
    auto& s = S();
    if (!s.started) {
        int started = 0;
        {
            std::lock_guard lock(LibraryMutex());
            started = TTF_Init();
        }
        if (started != 0) {
            if (s.reported.insert("ttf").second)
                Log::Error(std::string("[Fonts] SDL2_ttf cannot start: ") + TTF_GetError());
            return nullptr;
        }
        s.started = true;
    }
    auto key = std::make_pair(pixelSize, bold);
    if (auto it = s.fonts.find(key); it != s.fonts.end()) return it->second;
    const std::string path = FilePath(bold);
    std::optional<std::string>& file = s.files[bold ? 1 : 0];
    if (!file || file->empty()) file = ReadFile(path);
    TTF_Font* font = nullptr;
    if (file && !file->empty()) {
        SDL_RWops* rw = SDL_RWFromConstMem(file->data(), static_cast<int>(file->size()));
        std::lock_guard lock(LibraryMutex());
        font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    } else {
        SDL_SetError("the file cannot be read");
    }
    if (!font) {
        if (s.reported.insert(path).second) Log::Error("[Fonts] cannot open " + path + ": " + TTF_GetError());
        return nullptr;
    }
    s.fonts[key] = font;
    return font;
}

void Fonts::CloseAll() { S().Close(); }

} // namespace Kestrune::Engine
