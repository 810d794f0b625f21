#pragma once
#include "engine/render/Raster.h"
#include "engine/render/Renderer.h"

struct SDL_Surface;

namespace Kestrune::Engine {

/// The default headless renderer: our own integer rasteriser drawing into an
/// SDL_Surface (the screen) and into memory blocks (render textures). It needs no
/// display and no SDL video, draws the same picture on every machine, and keeps a
/// full 1080 × 1920 frame of a few hundred tinted, scaled and turned sprites
/// within a few milliseconds, where SDL's software renderer takes several times as
/// long.
class RasterRenderer : public Renderer {
public:
    static std::unique_ptr<RasterRenderer> Create(int width, int height);
    ~RasterRenderer() override;

    bool headless() const override { return true; }
    std::string backendName() const override { return "raster"; }
    void Present() override { CountPresent(); }

    bool PrepareTarget(RenderTexture& target) override;
    bool IsTargetReady(const RenderTexture& target) const override;
    void Clear(Color color) override;
    void FillRect(const Rect& pixels, Color color) override;
    void FillQuad(const Quad& quad, Color color) override;
    void DrawTexture(Texture& texture, const Rect& source, const Quad& quad, Color tint) override;

protected:
    bool BindTarget(RenderTexture* target) override;
    bool ReadTarget(RenderTexture* from, RectInt rect, std::vector<std::uint32_t>& out) override;

private:
    RasterRenderer() = default;
    RasterView ViewOf(RenderTexture* target);

    SDL_Surface* _surface = nullptr;
    RasterView _view;
};

} // namespace Kestrune::Engine
