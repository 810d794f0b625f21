/*
 * Draws a string as one textured quad. The font size and wrap width are converted to target pixels
 * for the glyph texture, whose size is then converted back to element units to align it in the
 * rectangle.
 */
#include "engine/ui/Text.h"

#include "engine/render/Renderer.h"
#include "engine/render/TextTexture.h"

#include <cmath>

namespace Kestrune::Engine {

// Constructor and destructor live here because the header only declares TextTexture, and
// unique_ptr needs the full type to delete it.
Text::Text() : _glyphs(std::make_unique<TextTexture>()) {}
Text::~Text() = default;

int Text::renderCount() const { return _glyphs->renderCount(); }

void Text::DrawUI(const UIDrawContext& ctx) {
    const Color c = drawColor();
    if (_text.empty() || c.a <= 0.f || ctx.pixelScale <= 0.f) return;
    // Glyphs at their size on the screen, so text stays sharp at any scale.
    const int pixelSize = static_cast<int>(std::lround(static_cast<float>(_fontSize) * ctx.pixelScale));
    if (pixelSize < 1) return;
    const Rect& r = ctx.rect;
    // At least 1, because 0 is what is passed for text that does not wrap.
    const int wrap = horizontalOverflow == HorizontalWrapMode::Wrap
                         ? std::max(1, static_cast<int>(std::lround(r.width * ctx.pixelScale)))
                         : 0;
    const float ax = TextAnchorX(_alignment), ay = TextAnchorY(_alignment);
    const LineAlign align = ax < 0.25f ? LineAlign::Left : (ax > 0.75f ? LineAlign::Right : LineAlign::Center);
    if (!_glyphs->Update(_text, pixelSize, _bold, wrap, align)) return;
    const float pw = static_cast<float>(_glyphs->width()), ph = static_cast<float>(_glyphs->height());
    // A texture 300 pixels wide at scale 2 covers 150 units; centred in a 200-unit rectangle it
    // starts 25 units in.
    const float w = pw / ctx.pixelScale, h = ph / ctx.pixelScale;
    const float x0 = r.x + (r.width - w) * ax, y0 = r.y + (r.height - h) * ay;
    const Affine2D& m = ctx.toPixels;
    Quad q{m.Apply({x0, y0}), m.Apply({x0, y0 + h}), m.Apply({x0 + w, y0 + h}), m.Apply({x0 + w, y0})};
    if (Renderer::IsAxisAligned(q)) {
        // Whole pixels: glyphs drawn at their own size blit without resampling.
        const float dx = std::round(q[1].x) - q[1].x, dy = std::round(q[1].y) - q[1].y;
        // One shift for all four corners, taken from the top-left one, keeps the quad's size
        // unchanged.
        for (auto& p : q) p = {p.x + dx, p.y + dy};
    }
    ctx.renderer.DrawTexture(*_glyphs, Rect{0.f, 0.f, pw, ph}, q, c);
}

} // namespace Kestrune::Engine
