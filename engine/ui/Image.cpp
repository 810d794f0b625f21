/*
 * Draws one picture element and sizes it to its sprite. Drawing ends in one of three ways: a flat
 * quad without a sprite or texture, one textured quad, or up to nine textured cells for a sliced
 * sprite with a border. Rectangles are worked out in the element's space and turned into target
 * pixels only at the draw call.
 */
#include "engine/ui/Image.h"

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Kestrune::Engine {

namespace {
// UI space has 100 reference pixels per world unit, so a sprite of 100 pixels per
// unit shows pixel for pixel.
constexpr float kReferencePixelsPerUnit = 100.f;

// Corners run bottom-left, top-left, top-right, bottom-right in the y-up element space, so a
// rotated element keeps its shape.
Quad Map(const Affine2D& m, float x0, float y0, float x1, float y1) {
    return {m.Apply({x0, y0}), m.Apply({x0, y1}), m.Apply({x1, y1}), m.Apply({x1, y0})};
}
} // namespace

void Image::SetNativeSize() {
    if (!_sprite) return;
    RectTransform* rt = RectTransform::Of(gameObject());
    const float k = kReferencePixelsPerUnit / _sprite->pixelsPerUnit;
    // A single anchor point, so the size is the plain size.
    rt->anchorMax = rt->anchorMin;
    // A sprite 64 pixels wide at 50 pixels per unit has k = 2 and becomes 128 reference pixels
    // wide.
    rt->sizeDelta = {_sprite->rect.width * k, _sprite->rect.height * k};
}

void Image::DrawUI(const UIDrawContext& ctx) {
    const Color c = drawColor();
    if (c.a <= 0.f) return;
    Rect r = ctx.rect;
    if (!_sprite || !_sprite->texture) {
        ctx.renderer.FillQuad(Map(ctx.toPixels, r.x, r.y, r.x + r.width, r.y + r.height), c);
        return;
    }
    const Sprite& s = *_sprite;
    Texture2D& tex = *s.texture;
    const float th = static_cast<float>(tex.height());
    // A sliced image whose sprite has no border takes this path too, so `preserveAspect` then
    // applies to it.
    if (type == ImageType::Simple || s.border == SpriteBorder{}) {
        if (preserveAspect && s.rect.width > 0.f && s.rect.height > 0.f && r.width > 0.f && r.height > 0.f) {
            const float aspect = s.rect.width / s.rect.height;
            // Shrinks the side that is too long and centres the result: a 200 × 100 sprite in a
            // 300 × 100 rectangle gives w = 200 and moves x by 50.
            if (r.width / r.height > aspect) {
                const float w = r.height * aspect;
                r.x += (r.width - w) * 0.5f;
                r.width = w;
            } else {
                const float h = r.width / aspect;
                r.y += (r.height - h) * 0.5f;
                r.height = h;
            }
        }
        // The sprite's rectangle counts y from the bottom of the texture, the source rectangle
        // from the top, hence the flip.
        ctx.renderer.DrawTexture(tex, Rect{s.rect.x, th - s.rect.y - s.rect.height, s.rect.width, s.rect.height},
                                 Map(ctx.toPixels, r.x, r.y, r.x + r.width, r.y + r.height), c);
        return;
    }
    // Sliced: the border keeps its size (shrunk in proportion when the rectangle is
    // smaller than both borders), the middle stretches.
    const float k = kReferencePixelsPerUnit / s.pixelsPerUnit;
    float bl = s.border.left * k, br = s.border.right * k, bb = s.border.bottom * k, bt = s.border.top * k;
    if (bl + br > r.width && bl + br > 0.f) {
        const float f = r.width / (bl + br);
        bl *= f;
        br *= f;
    }
    if (bb + bt > r.height && bb + bt > 0.f) {
        const float f = r.height / (bb + bt);
        bb *= f;
        bt *= f;
    }
    // Cut lines of the 3 × 3 grid, in element units here and in texture pixels below. Only these
    // shrink with a small rectangle; the source borders stay whole and are scaled down.
    const float xs[4] = {r.x, r.x + bl, r.x + r.width - br, r.x + r.width};
    const float ys[4] = {r.y, r.y + bb, r.y + r.height - bt, r.y + r.height};
    const float sx[4] = {s.rect.x, s.rect.x + s.border.left, s.rect.xMax() - s.border.right, s.rect.xMax()};
    const float sy[4] = {s.rect.y, s.rect.y + s.border.bottom, s.rect.yMax() - s.border.top, s.rect.yMax()};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Skips cells without area, such as the column of a border that is 0 wide.
            if (xs[i + 1] - xs[i] <= 0.f || ys[j + 1] - ys[j] <= 0.f || sx[i + 1] - sx[i] <= 0.f ||
                sy[j + 1] - sy[j] <= 0.f)
                continue;
            const Rect source{sx[i], th - sy[j + 1], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
            ctx.renderer.DrawTexture(tex, source, Map(ctx.toPixels, xs[i], ys[j], xs[i + 1], ys[j + 1]), c);
        }
}

} // namespace Kestrune::Engine
