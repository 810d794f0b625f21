/*
 * Draws headless frames in plain memory. SetTarget in the base class calls BindTarget, which
 * points _view at either the SDL surface or a render texture's own block, and Clear and the
 * drawing calls then write through that view with Raster. A target's block is made on first use
 * and marked with this renderer's id, so later binds keep its content. After drawing into a render
 * texture, its version is bumped with Touch.
 */
#include "engine/render/RasterRenderer.h"

#include "engine/platform/Log.h"
#include "engine/render/PackedImage.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SdlSurfaceRenderer.h"
#include "engine/render/Texture.h"

#include <SDL.h>

#include <cstring>

namespace Kestrune::Engine {

std::unique_ptr<RasterRenderer> RasterRenderer::Create(int width, int height) {
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        Log::Error("[RasterRenderer] invalid size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    std::unique_ptr<RasterRenderer> r(new RasterRenderer());
    r->_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!r->_surface) {
        Log::Error(std::string("[RasterRenderer] cannot make the surface: ") + SDL_GetError());
        return nullptr;
    }
    r->SetScreenSize(width, height);
    // _view starts with null pixels; this call points it at the surface, so it must come before
    // Clear.
    r->SetTarget(nullptr);
    r->Clear(Color::Black());
    return r;
}

RasterRenderer::~RasterRenderer() {
    ReleaseCaches();
    if (_surface) SDL_FreeSurface(_surface);
}

RasterView RasterRenderer::ViewOf(RenderTexture* target) {
    // SDL gives the pitch in bytes while the view counts words: 2160 bytes per row are a stride of
    // 540. The pitch may be larger than the width needs.
    if (!target) return {static_cast<std::uint32_t*>(_surface->pixels), _surface->w, _surface->h, _surface->pitch / 4};
    PackedImage& px = target->rasterPixels();
    return {px.pixels.data(), px.width, px.height, px.width};
}

bool RasterRenderer::PrepareTarget(RenderTexture& rt) {
    if (IsTargetReady(rt)) return true;
    if (rt.width() < 1 || rt.height() < 1) {
        Log::Error("[RenderTexture] invalid size " + std::to_string(rt.width()) + "x" + std::to_string(rt.height()));
        return false;
    }
    rt.rasterPixels().Resize(rt.width(), rt.height());
    rt.rasterOwner = id();
    return true;
}

bool RasterRenderer::IsTargetReady(const RenderTexture& rt) const {
    // rasterPixels() has no const form; the cast is used for reading only.
    auto& self = const_cast<RenderTexture&>(rt);
    // A block made by another renderer, or for another size, counts as not ready and PrepareTarget
    // sizes it again.
    return rt.rasterOwner == id() && self.rasterPixels().width == rt.width() &&
           self.rasterPixels().height == rt.height() && !self.rasterPixels().pixels.empty();
}

bool RasterRenderer::BindTarget(RenderTexture* target) {
    if (target && !PrepareTarget(*target)) return false;
    _view = ViewOf(target);
    return true;
}

bool RasterRenderer::ReadTarget(RenderTexture* from, RectInt rect, std::vector<std::uint32_t>& out) {
    if (from && !PrepareTarget(*from)) return false;
    const RasterView v = ViewOf(from);
    out.resize(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
    // Rows are copied one at a time because the stride can exceed the rectangle's width. Nothing
    // is clipped here: the caller passes a rectangle that lies inside the target, counted from the
    // top row.
    for (int y = 0; y < rect.height; ++y)
        std::memcpy(&out[static_cast<std::size_t>(y) * static_cast<std::size_t>(rect.width)],
                    v.pixels + static_cast<std::ptrdiff_t>(rect.y + y) * v.stride + rect.x,
                    static_cast<std::size_t>(rect.width) * 4);
    return true;
}

void RasterRenderer::Clear(Color color) {
    Raster::Fill(_view, Raster::Pack(color));
    if (target()) target()->Touch();
}

void RasterRenderer::FillRect(const Rect& px, Color color) {
    Raster::FillRect(_view, px, color);
    if (target()) target()->Touch();
}

void RasterRenderer::FillQuad(const Quad& q, Color color) {
    if (IsAxisAligned(q)) {
        // Min and max also handle mirrored quads: q[0] = (30, 50), q[1] = (30, 10) and q[2] = (10,
        // 10) give the rectangle 10, 10, 20 × 40.
        const float x0 = std::min(q[1].x, q[2].x), x1 = std::max(q[1].x, q[2].x);
        const float y0 = std::min(q[1].y, q[0].y), y1 = std::max(q[1].y, q[0].y);
        Raster::FillRect(_view, {x0, y0, x1 - x0, y1 - y0}, color);
    } else {
        Raster::FillQuad(_view, q, color);
    }
    if (target()) target()->Touch();
}

void RasterRenderer::DrawTexture(Texture& texture, const Rect& source, const Quad& quad, Color tint) {
    if (&texture == target()) return; // a target cannot draw itself
    // Unlike binding, drawing never prepares a render texture: one that this renderer has not
    // filled is skipped.
    if (texture.isRenderTarget() && !IsTargetReady(static_cast<RenderTexture&>(texture))) return;
    const PackedImage* img = texture.PackedPixels();
    if (!img) return;
    Raster::DrawImage(_view, *img, source, quad, tint, texture.filterMode != FilterMode::Point);
    if (target()) target()->Touch();
}

std::unique_ptr<Renderer> CreateHeadlessRenderer(int width, int height, HeadlessBackend backend) {
    if (backend == HeadlessBackend::SdlSoftware) return SdlSurfaceRenderer::Create(width, height);
    return RasterRenderer::Create(width, height);
}

} // namespace Kestrune::Engine
