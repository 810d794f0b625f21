/*
 * Turns drawing in target pixels into calls on the SDL renderer that Attach was given, which has
 * to happen before anything else here is used. Texture lookups go through NativeOf, which keeps
 * one SDL texture inside each Texture, tagged with the id of the renderer that made it, and
 * refreshes it when the content version moves on. Quads along the axes end as rectangles on whole
 * pixels, while turned ones become two triangles with their corners left unrounded. Making a
 * target and reading pixels switch the SDL render target briefly and then put the former one back.
 */
#include "engine/render/SdlRenderer.h"

#include "engine/platform/Log.h"
#include "engine/render/PackedImage.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace Kestrune::Engine {

namespace {
// Clamping first keeps the cast in range, and adding 0.5 rounds to the nearest step: 0.5 gives
// 128, and 1.2 gives 255.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }
// SDL turns coordinates into ints; rectangles reaching beyond this band around the
// target are clipped to it first (inside it SDL clips exactly by itself).
constexpr float kGuard = 8192.f;

// NativeOf calls this on each successful lookup, not just after an upload, so a changed filter
// mode takes effect without new content.
void ApplyFilter(SDL_Texture* t, const Texture& tex) {
    SDL_SetTextureScaleMode(t, tex.filterMode == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
}
} // namespace

void SdlRenderer::Attach(SDL_Renderer* sdl, int width, int height) {
    _sdl = sdl;
    SetScreenSize(width, height);
    // This covers fills and untextured triangles; textured draws follow the blend mode of their
    // own SDL texture, set where it is created.
    SDL_SetRenderDrawBlendMode(_sdl, SDL_BLENDMODE_BLEND);
}

bool SdlRenderer::PrepareTarget(RenderTexture& rt) {
    // An existing target is kept with its content; only a new one is cleared.
    if (IsTargetReady(rt)) return true;
    if (rt.width() < 1 || rt.height() < 1) {
        Log::Error("[RenderTexture] invalid size " + std::to_string(rt.width()) + "x" + std::to_string(rt.height()));
        return false;
    }
    // Past the check above, a copy still held here can only belong to another renderer.
    rt.DropSdlCopy();
    SDL_Texture* native =
        SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, rt.width(), rt.height());
    if (!native) {
        Log::Error(std::string("[RenderTexture] cannot make the render target: ") + SDL_GetError());
        return false;
    }
    SDL_SetTextureBlendMode(native, SDL_BLENDMODE_BLEND);
    rt.sdlCopy() = Texture::SdlCopy{native, id(), 0};
    // A new target starts transparent black, whatever the driver left in it.
    SDL_Texture* previous = SDL_GetRenderTarget(_sdl);
    // SDL clears whichever target is bound, so the new texture is bound for the clear and the
    // former target restored, as drawing into it may be under way. The draw colour stays changed,
    // which does no harm because Clear and FillRect set their own.
    SDL_SetRenderTarget(_sdl, native);
    SDL_SetRenderDrawColor(_sdl, 0, 0, 0, 0);
    SDL_RenderClear(_sdl);
    SDL_SetRenderTarget(_sdl, previous);
    return true;
}

bool SdlRenderer::IsTargetReady(const RenderTexture& rt) const {
    auto& copy = const_cast<RenderTexture&>(rt).sdlCopy();
    // A copy made by another renderer counts as not ready, since SDL textures only work with the
    // renderer that created them.
    return copy.texture && copy.owner == id();
}

SDL_Texture* SdlRenderer::NativeOf(Texture& t) {
    // This is a reference into the texture, so a copy dropped or made further down shows up in the
    // later tests of it.
    auto& copy = t.sdlCopy();
    if (copy.texture && copy.owner != id()) t.DropSdlCopy();
    // Render targets leave here before any pixel upload: their content lives in the SDL texture,
    // and an upload would overwrite what was drawn.
    if (t.isRenderTarget()) {
        if (!PrepareTarget(static_cast<RenderTexture&>(t))) return nullptr;
        ApplyFilter(copy.texture, t);
        return copy.texture;
    }
    const PackedImage* img = t.PackedPixels();
    if (!img) return nullptr;
    // An equal version means the pixels are those last uploaded, so the upload is skipped.
    if (copy.texture && copy.version == t.contentVersion()) {
        ApplyFilter(copy.texture, t);
        return copy.texture;
    }
    if (copy.texture) {
        int w = 0, h = 0;
        SDL_QueryTexture(copy.texture, nullptr, nullptr, &w, &h);
        // An update cannot resize an SDL texture. New pixels of the same size reuse it, but going
        // from 64x64 to 128x64 drops it and makes another.
        if (w != img->width || h != img->height) t.DropSdlCopy();
    }
    if (!copy.texture) {
        SDL_Texture* native =
            SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, img->width, img->height);
        if (!native) {
            Log::Error(std::string("[Renderer] cannot make a texture: ") + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(native, SDL_BLENDMODE_BLEND);
        copy.texture = native;
        copy.owner = id();
    }
    // The pitch is in bytes, with four per pixel and no padding: a row of 100 pixels takes 400.
    // The version is recorded only afterwards, so the next lookup can skip this step.
    SDL_UpdateTexture(copy.texture, nullptr, img->pixels.data(), img->width * 4);
    copy.version = t.contentVersion();
    ApplyFilter(copy.texture, t);
    return copy.texture;
}

bool SdlRenderer::BindTarget(RenderTexture* target) {
    SDL_Texture* native = target ? NativeOf(*target) : screenTexture();
    // Null is a valid result for the screen, where it means the renderer's own output, but for a
    // render texture it means failure.
    if (target && !native) return false;
    SDL_SetRenderTarget(_sdl, native);
    return true;
}

bool SdlRenderer::ReadTarget(RenderTexture* from, RectInt rect, std::vector<std::uint32_t>& out) {
    SDL_Texture* source = from ? NativeOf(*from) : screenTexture();
    if (from && !source) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(_sdl);
    SDL_SetRenderTarget(_sdl, source);
    SDL_Rect r{rect.x, rect.y, rect.width, rect.height};
    // SDL writes straight into this buffer, so it must have its full size before the read.
    out.assign(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height), 0u);
    const int rc = SDL_RenderReadPixels(_sdl, &r, SDL_PIXELFORMAT_ARGB8888, out.data(), rect.width * 4);
    // Restored before the result is checked, so a failed read does not leave later draws going to
    // the wrong target.
    SDL_SetRenderTarget(_sdl, previous);
    if (rc != 0) {
        Log::Error(std::string("[Renderer.ReadPixels] ") + SDL_GetError());
        return false;
    }
    return true;
}

void SdlRenderer::Clear(Color color) {
    SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawColor(_sdl, c.r, c.g, c.b, c.a);
    // A clear replaces the whole target, alpha included, without blending.
    SDL_RenderClear(_sdl);
}

void SdlRenderer::FillRect(const Rect& px, Color color) {
    SDL_Color c = ToSdl(color);
    // Alpha is tested after conversion to a byte, so 0.001 already counts as invisible. NaN and
    // infinity have to stop here because clamping does not remove a NaN.
    if (c.a == 0 || !std::isfinite(px.x) || !std::isfinite(px.y) || !std::isfinite(px.width) ||
        !std::isfinite(px.height))
        return;
    SDL_SetRenderDrawColor(_sdl, c.r, c.g, c.b, c.a);
    // Edges snap to whole pixels one by one, so rectangles that share an edge meet
    // without a gap or an overlap.
    const float w = static_cast<float>(targetWidth()), h = static_cast<float>(targetHeight());
    // The far edge is rounded rather than the width: x 10.4 with width 5.2 covers 10 to 16, and a
    // neighbour starting at 15.6 begins at 16. On a target 540 wide the band runs from -8192 to
    // 8732.
    const float x0 = std::round(std::clamp(px.x, -kGuard, w + kGuard)),
                x1 = std::round(std::clamp(px.x + px.width, -kGuard, w + kGuard));
    const float y0 = std::round(std::clamp(px.y, -kGuard, h + kGuard)),
                y1 = std::round(std::clamp(px.y + px.height, -kGuard, h + kGuard));
    // Besides negative sizes, this drops slivers whose edges round to the same pixel, such as 10.1
    // to 10.4.
    if (x1 <= x0 || y1 <= y0) return;
    SDL_FRect r{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderFillRectF(_sdl, &r);
}

void SdlRenderer::FillQuad(const Quad& q, Color color) {
    if (!IsFinite(q)) return;
    if (IsAxisAligned(q)) {
        // Corners 1 and 2 span the width and corners 1 and 0 the height; min and max put the edges
        // in order when the quad is mirrored.
        const float x0 = std::min(q[1].x, q[2].x), x1 = std::max(q[1].x, q[2].x);
        const float y0 = std::min(q[1].y, q[0].y), y1 = std::max(q[1].y, q[0].y);
        FillRect({x0, y0, x1 - x0, y1 - y0}, color);
        return;
    }
    SDL_Color c = ToSdl(color);
    if (c.a == 0) return;
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{{q[i].x, q[i].y}, c, {0.f, 0.f}};
    // Both triangles share the diagonal from corner 0 to corner 2.
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(_sdl, nullptr, v, 4, indices, 6);
}

void SdlRenderer::DrawTexture(Texture& texture, const Rect& source, const Quad& q, Color tint) {
    if (&texture == target()) return; // a target cannot draw itself
    SDL_Color c = ToSdl(tint);
    if (c.a == 0 || !IsFinite(q)) return;
    // Looked up after the cheap tests, so an invisible draw causes no upload.
    SDL_Texture* tex = NativeOf(texture);
    if (!tex) return;
    if (IsAxisAligned(q)) {
        const float x0 = std::min(q[1].x, q[2].x), x1 = std::max(q[1].x, q[2].x);
        const float y0 = std::min(q[1].y, q[0].y), y1 = std::max(q[1].y, q[0].y);
        float sx0 = std::round(x0), sx1 = std::round(x1), sy0 = std::round(y0), sy1 = std::round(y1);
        if (sx1 <= sx0 || sy1 <= sy0) return;
        int flip = SDL_FLIP_NONE;
        // The destination rectangle has a positive size and cannot express mirroring, so the order
        // of the corners is turned into flip flags.
        if (q[1].x > q[2].x) flip |= SDL_FLIP_HORIZONTAL;
        if (q[1].y > q[0].y) flip |= SDL_FLIP_VERTICAL;
        Rect part = source;
        const float w = static_cast<float>(targetWidth()), h = static_cast<float>(targetHeight());
        if (sx0 < -kGuard || sx1 > w + kGuard || sy0 < -kGuard || sy1 > h + kGuard) {
            // Keep the part of the picture that lies in the band, in proportion.
            const float cx0 = std::max(sx0, -kGuard), cx1 = std::min(sx1, w + kGuard), cy0 = std::max(sy0, -kGuard),
                        cy1 = std::min(sy1, h + kGuard);
            if (cx1 <= cx0 || cy1 <= cy0) return;
            // These are the fractions of the picture left after clipping. With a 540 wide target,
            // a picture from -12192 to 3808 is cut at -8192, giving u0 = 4000 / 16000 = 0.25 and
            // u1 = 1, so a source 100 wide keeps its last 75 pixels.
            float u0 = (cx0 - sx0) / (sx1 - sx0), u1 = (cx1 - sx0) / (sx1 - sx0);
            float v0 = (cy0 - sy0) / (sy1 - sy0), v1 = (cy1 - sy0) / (sy1 - sy0);
            // A mirrored picture loses the opposite side of its source, so 0.25 to 1 becomes 0 to
            // 0.75. The pair holds both new values before either variable is overwritten.
            if (flip & SDL_FLIP_HORIZONTAL) std::tie(u0, u1) = std::make_pair(1.f - u1, 1.f - u0);
            if (flip & SDL_FLIP_VERTICAL) std::tie(v0, v1) = std::make_pair(1.f - v1, 1.f - v0);
            part = Rect{source.x + source.width * u0, source.y + source.height * v0, source.width * (u1 - u0),
                        source.height * (v1 - v0)};
            sx0 = cx0;
            sx1 = cx1;
            sy0 = cy0;
            sy1 = cy1;
        }
        // Rounding outwards includes each texel the part touches: x 10.3 with width 5.2 reads 10
        // to 16. At least one texel is read, even from an empty part.
        SDL_Rect src{
            static_cast<int>(std::floor(part.x)), static_cast<int>(std::floor(part.y)),
            std::max(1, static_cast<int>(std::ceil(part.x + part.width)) - static_cast<int>(std::floor(part.x))),
            std::max(1, static_cast<int>(std::ceil(part.y + part.height)) - static_cast<int>(std::floor(part.y)))};
        SDL_FRect dst{sx0, sy0, sx1 - sx0, sy1 - sy0};
        // Modulation is stored in the SDL texture and outlasts the draw, so each copy sets it
        // anew.
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(_sdl, tex, &src, &dst);
        else
            SDL_RenderCopyExF(_sdl, tex, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    int tw = 1, th = 1;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    // Triangles take texture coordinates as fractions of the full size: pixel 64 of 256 becomes
    // 0.25.
    const float u0 = source.x / static_cast<float>(tw), u1 = (source.x + source.width) / static_cast<float>(tw);
    const float v0 = source.y / static_cast<float>(th), v1 = (source.y + source.height) / static_cast<float>(th);
    // The tint travels in the vertex colours here, so modulation left by an earlier copy goes back
    // to neutral.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    // Source rows count downwards from the top, so the bottom corners 0 and 3 take v1 and the top
    // corners take v0.
    SDL_Vertex v[4] = {
        {{q[0].x, q[0].y}, c, {u0, v1}},
        {{q[1].x, q[1].y}, c, {u0, v0}},
        {{q[2].x, q[2].y}, c, {u1, v0}},
        {{q[3].x, q[3].y}, c, {u1, v1}},
    };
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(_sdl, tex, v, 4, indices, 6);
}

} // namespace Kestrune::Engine
