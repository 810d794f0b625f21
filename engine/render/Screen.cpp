/*
 * Answers from the newest living renderer on each call, so the size can change between calls.
 */
#include "engine/render/Screen.h"

#include "engine/render/Renderer.h"

namespace Kestrune::Engine {

int Screen::width() {
    Renderer* r = Renderer::Current();
    return r ? r->width() : 540;
}

int Screen::height() {
    Renderer* r = Renderer::Current();
    return r ? r->height() : 960;
}

} // namespace Kestrune::Engine
