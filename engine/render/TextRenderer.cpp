/*
 * Draws a text in world space by rasterising its glyphs at the pixel size they will cover and
 * mapping that bitmap onto a quad. Activation puts the component into the draw registry and
 * deactivation takes it out. DrawWorld derives the size from the combined matrix and asks
 * TextTexture for the glyphs, so a change of scale can cause a new rendering.
 */
#include "engine/render/TextRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/DrawRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextTexture.h"

#include <cmath>

namespace Kestrune::Engine {

TextRenderer::TextRenderer() : _glyphs(std::make_unique<TextTexture>()) {}
TextRenderer::~TextRenderer() = default;

int TextRenderer::renderCount() const { return _glyphs->renderCount(); }

void TextRenderer::OnActivated() { DrawRegistry::AddWorld(this, this); }
void TextRenderer::OnDeactivated() { DrawRegistry::Remove(this); }

void TextRenderer::DrawWorld(Renderer& renderer, const Affine2D& worldToPixels) {
    if (_text.empty() || _color.a <= 0.f || _pixelsPerUnit <= 0.f) return;
    const Affine2D m = worldToPixels * transform().WorldMatrix();
    // Pixels per local unit: the glyphs are rendered at the size they cover.
    const float pixelScale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    // With font size 48, 100 pixels per unit and 200 target pixels per local unit this gives 48 /
    // 100 * 200 = 96.
    const int pixelSize = static_cast<int>(std::lround(static_cast<float>(_fontSize) / _pixelsPerUnit * pixelScale));
    if (pixelSize < 1 || pixelScale <= 0.f) return;
    const float ax = TextAnchorX(_anchor), ay = TextAnchorY(_anchor);
    LineAlign align = ax < 0.25f ? LineAlign::Left : (ax > 0.75f ? LineAlign::Right : LineAlign::Center);
    if (!_glyphs->Update(_text, pixelSize, _bold, 0, align)) return;
    const float pw = static_cast<float>(_glyphs->width()), ph = static_cast<float>(_glyphs->height());
    const float w = pw / pixelScale, h = ph / pixelScale;
    // Local y points up: an upper anchor has ay = 1, so y0 = -h and the block hangs below the
    // origin.
    const float x0 = -ax * w, y0 = -ay * h;
    Quad q{m.Apply({x0, y0}), m.Apply({x0, y0 + h}), m.Apply({x0 + w, y0 + h}), m.Apply({x0 + w, y0})};
    renderer.DrawTexture(*_glyphs, Rect{0.f, 0.f, pw, ph}, q, _color);
}

} // namespace Kestrune::Engine
