/*
 * Hands both texts to SDL's modal error box, or does nothing under Emscripten.
 */
#include "engine/platform/ErrorBox.h"

#include <SDL.h>

namespace Kestrune::Engine {

void ShowErrorBox(const std::string& title, const std::string& text) {
#ifndef __EMSCRIPTEN__
    // No parent window, so this works even before SDL_Init; a failure is ignored.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
#else
    (void)title;
    (void)text;
#endif
}

} // namespace Kestrune::Engine
