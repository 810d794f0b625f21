#include "engine/render/Fonts.h"

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"

#include <SDL_ttf.h>

#include <map>
#include <optional>
#include <set>
#include <utility>

namespace Kestrune::Engine {

namespace {
struct State {
    bool started = false;
    std::map<std::pair<int, bool>, TTF_Font*> fonts;
    /// Each face's file, read once: every size opens from these bytes instead of
    /// reading and parsing the file again. They outlive the fonts made from them.
    std::optional<std::string> files[2];
    std::set<std::string> reported;
};
State& S() {
    static State s;
    return s;
}
} // namespace

std::string Fonts::FilePath(bool bold) { return Paths::AssetsPath() + (bold ? "/fonts/DejaVuSans-Bold.ttf" : "/fonts/DejaVuSans.ttf"); }

TTF_Font* Fonts::Get(int pixelSize, bool bold) {
    auto& s = S();
    if (!s.started) {
        if (TTF_Init() != 0) {
            if (s.reported.insert("ttf").second) Log::Error(std::string("[Fonts] SDL2_ttf cannot start: ") + TTF_GetError());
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

void Fonts::CloseAll() {
    auto& s = S();
    for (auto& [key, font] : s.fonts) TTF_CloseFont(font);
    s.fonts.clear();
    for (auto& file : s.files) file.reset();
    if (s.started) TTF_Quit();
    s.started = false;
}

} // namespace Kestrune::Engine
