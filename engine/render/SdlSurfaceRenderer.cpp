/*
 * Runs SDL's software renderer over a surface that this object owns. Create yields a renderer with
 * a black picture, or null after logging the reason, and Present flushes the drawing into the
 * surface before counting the frame.
 */
#include "engine/render/SdlSurfaceRenderer.h"

#include "engine/platform/Log.h"

#include <SDL.h>

namespace Kestrune::Engine {

std::unique_ptr<SdlSurfaceRenderer> SdlSurfaceRenderer::Create(int width, int height) {
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        Log::Error("[SdlSurfaceRenderer] invalid size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    std::unique_ptr<SdlSurfaceRenderer> r(new SdlSurfaceRenderer());
    r->_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!r->_surface) {
        Log::Error(std::string("[SdlSurfaceRenderer] cannot make the surface: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(r->_surface);
    if (!sdl) {
        Log::Error(std::string("[SdlSurfaceRenderer] cannot make the software renderer: ") + SDL_GetError());
        return nullptr;
    }
    // Attach comes first because selecting the target and clearing both use the SDL renderer it
    // stores.
    r->Attach(sdl, width, height);
    r->SetTarget(nullptr);
    r->Clear(Color::Black());
    return r;
}

// Cached glyphs go before the SDL renderer, and that before the surface it draws into. The null
// checks serve objects that Create gave up on halfway.
SdlSurfaceRenderer::~SdlSurfaceRenderer() {
    ReleaseCaches();
    if (sdl()) SDL_DestroyRenderer(sdl());
    if (_surface) SDL_FreeSurface(_surface);
}

void SdlSurfaceRenderer::Present() {
    // The surface is the picture; flushing the queued draws is all there is to do.
    SDL_RenderFlush(sdl());
    CountPresent();
}

} // namespace Kestrune::Engine
