/*
 * Connects a render texture to the current renderer, which prepares its pixels on Create and
 * answers for them in IsCreated.
 */
#include "engine/render/RenderTexture.h"

#include "engine/platform/Log.h"
#include "engine/render/Renderer.h"

namespace Kestrune::Engine {

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : Texture(width, height), _depth(depth), _format(format) {
    wrapMode = TextureWrapMode::Clamp;
}

RenderTexture::~RenderTexture() {
    if (active == this) active = nullptr;
    // The renderer keeps a plain pointer to its target, so it must go back to the screen before
    // this object is gone.
    if (Renderer* r = Renderer::Current(); r && r->target() == this) r->SetTarget(nullptr);
}

bool RenderTexture::Create() {
    Renderer* r = Renderer::Current();
    if (!r) {
        Log::Error("[RenderTexture.Create] no renderer");
        return false;
    }
    return r->PrepareTarget(*this);
}

void RenderTexture::Release() {
    if (Renderer* r = Renderer::Current(); r && r->target() == this) r->SetTarget(nullptr);
    DropSdlCopy();
    _raster = PackedImage{};
    // Renderer ids start at 1, so an owner of 0 matches none.
    rasterOwner = 0;
}

bool RenderTexture::IsCreated() const {
    Renderer* r = Renderer::Current();
    return r && r->IsTargetReady(*this);
}

} // namespace Kestrune::Engine
