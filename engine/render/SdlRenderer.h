#pragma once
#include "engine/render/Renderer.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace Kestrune::Engine {

/// Drawing through an SDL renderer: the window's accelerated one, or SDL's
/// software renderer on a surface. Textures are uploaded to SDL textures when
/// their content changes; render textures are SDL target textures.
class SdlRenderer : public Renderer {
public:
    SDL_Renderer* sdl() const { return _sdl; }

    bool PrepareTarget(RenderTexture& target) override;
    bool IsTargetReady(const RenderTexture& target) const override;
    void Clear(Color color) override;
    void FillRect(const Rect& pixels, Color color) override;
    void FillQuad(const Quad& quad, Color color) override;
    void DrawTexture(Texture& texture, const Rect& source, const Quad& quad, Color tint) override;

protected:
    SdlRenderer() = default;
    void Attach(SDL_Renderer* sdl, int width, int height);
    /// The texture the screen picture lives in (null: the renderer's own output).
    virtual SDL_Texture* screenTexture() const = 0;
    bool BindTarget(RenderTexture* target) override;
    bool ReadTarget(RenderTexture* from, RectInt rect, std::vector<std::uint32_t>& out) override;
    /// The SDL texture of a texture, uploaded when its content changed.
    SDL_Texture* NativeOf(Texture& texture);

private:
    SDL_Renderer* _sdl = nullptr;
};

} // namespace Kestrune::Engine
