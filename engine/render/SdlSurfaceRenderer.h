#pragma once
#include "engine/render/SdlRenderer.h"

struct SDL_Surface;

namespace Kestrune::Engine {

/// SDL's own software renderer drawing into a surface. Slower than the raster
/// renderer (SDL's blitter pays dearly for tints, scaling and turns) but it runs
/// the very drawing code of the window backend without a display, which makes it
/// the reference that the raster renderer is checked against.
class SdlSurfaceRenderer : public SdlRenderer {
public:
    static std::unique_ptr<SdlSurfaceRenderer> Create(int width, int height);
    ~SdlSurfaceRenderer() override;

    bool headless() const override { return true; }
    std::string backendName() const override { return "sdl-software"; }
    void Present() override;

protected:
    SDL_Texture* screenTexture() const override { return nullptr; }

private:
    SdlSurfaceRenderer() = default;
    SDL_Surface* _surface = nullptr;
};

} // namespace Kestrune::Engine
