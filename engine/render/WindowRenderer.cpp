/*
 * Puts an SDL renderer on a window it does not own and draws each frame into an off-screen texture
 * of fixed aspect. Create attaches the renderer and then runs Layout, which fits the letterbox and
 * makes that texture; a window resize runs Layout again. Present copies the texture into the
 * window and binds it again for the next frame. The letterbox set by Layout also serves
 * WindowToScreen, so pointer positions match what is shown.
 */
#include "engine/render/WindowRenderer.h"

#include "engine/platform/Log.h"

#include <SDL.h>

namespace Kestrune::Engine {

std::unique_ptr<WindowRenderer> WindowRenderer::Create(SDL_Window* window, const WindowOptions& o) {
    if (!window) {
        Log::Error("[WindowRenderer] no window to draw into");
        return nullptr;
    }
    std::unique_ptr<WindowRenderer> r(new WindowRenderer());
    // A missing or negative size falls back to 540x960. The pair also fixes the aspect ratio for
    // later layouts.
    const int w = o.width > 0 ? o.width : 540, h = o.height > 0 ? o.height : 960;
    r->_aspectW = w;
    r->_aspectH = h;
    r->_window = window;
    Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* sdl = SDL_CreateRenderer(r->_window, -1, rflags);
    if (!sdl) {
        Log::Warning(std::string("[WindowRenderer] no accelerated renderer (") + SDL_GetError() +
                     "), using the software one");
        sdl = SDL_CreateRenderer(r->_window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!sdl) {
        Log::Error(std::string("[WindowRenderer] cannot make a renderer: ") + SDL_GetError());
        return nullptr;
    }
    // Layout works through sdl(), so the renderer has to be attached first.
    r->Attach(sdl, w, h);
    if (!r->Layout()) return nullptr;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(sdl, &info) == 0)
        Log::Info(std::string("[WindowRenderer] ") + info.name + " renderer, picture " + std::to_string(r->width()) +
                  "x" + std::to_string(r->height()));
    r->SetTarget(nullptr);
    r->Clear(Color::Black());
    return r;
}

std::string WindowRenderer::backendName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(sdl(), &info) == 0) return std::string("window/") + info.name;
    return "window";
}

// Textures belong to their SDL renderer, so the caches and the screen texture go before it does.
// The window is left to its owner.
WindowRenderer::~WindowRenderer() {
    ReleaseCaches();
    if (_screen) SDL_DestroyTexture(_screen);
    if (sdl()) SDL_DestroyRenderer(sdl());
}

// True means there is a screen texture to draw into, even if it is the earlier one: a zero output
// size, as a minimised window may report, keeps the last picture.
bool WindowRenderer::Layout() {
    // With a target bound, some renderers report the target's size as the output.
    SDL_SetRenderTarget(sdl(), nullptr);
    int outW = 0, outH = 0;
    const bool sized = SDL_GetRendererOutputSize(sdl(), &outW, &outH) == 0 && outW > 0 && outH > 0;
    if (_screen) SDL_SetRenderTarget(sdl(), _screen);
    if (!sized) return _screen != nullptr;
    _outW = outW;
    _outH = outH;
    RectInt box = FitAspect(outW, outH, _aspectW, _aspectH);
    if (box.width < 1 || box.height < 1) return _screen != nullptr;
    _letterbox = box;
    if (_screen && box.width == width() && box.height == height()) return true;
    SDL_Texture* screen =
        SDL_CreateTexture(sdl(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, box.width, box.height);
    if (!screen) {
        Log::Error(std::string("[WindowRenderer] cannot make the screen texture: ") + SDL_GetError());
        return _screen != nullptr;
    }
    // The old texture is freed once its replacement exists, so a failed creation leaves a usable
    // screen.
    if (_screen) SDL_DestroyTexture(_screen);
    _screen = screen;
    SetScreenSize(box.width, box.height);
    SetTarget(nullptr);
    Clear(Color::Black());
    return true;
}

void WindowRenderer::Present() {
    SDL_SetRenderTarget(sdl(), nullptr);
    SDL_SetRenderDrawColor(sdl(), 0, 0, 0, 255);
    SDL_RenderClear(sdl());
    SDL_Rect dst{_letterbox.x, _letterbox.y, _letterbox.width, _letterbox.height};
    SDL_SetTextureColorMod(_screen, 255, 255, 255);
    SDL_SetTextureAlphaMod(_screen, 255);
    // The frame replaces what lies beneath it; its alpha values must not let the black clear show
    // through.
    SDL_SetTextureBlendMode(_screen, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(sdl(), _screen, nullptr, &dst);
    SDL_RenderPresent(sdl());
    SDL_SetRenderTarget(sdl(), _screen);
    CountPresent();
}

Vector2 WindowRenderer::WindowToScreen(Vector2 p) const {
    int winW = 0, winH = 0;
    SDL_GetWindowSize(_window, &winW, &winH);
    const int outW = _outW, outH = _outH;
    // Event coordinates are in window units; on high-density displays the output
    // has more pixels than that.
    const float sx = winW > 0 ? static_cast<float>(outW) / static_cast<float>(winW) : 1.f;
    const float sy = winH > 0 ? static_cast<float>(outH) / static_cast<float>(winH) : 1.f;
    return {p.x * sx - static_cast<float>(_letterbox.x), p.y * sy - static_cast<float>(_letterbox.y)};
}

std::unique_ptr<Renderer> CreateWindowRenderer(SDL_Window* window, const WindowOptions& options) {
    return WindowRenderer::Create(window, options);
}

} // namespace Kestrune::Engine
