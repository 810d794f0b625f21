#pragma once
#include "engine/core/Component.h"
#include "engine/render/TextAnchor.h"
#include "engine/render/WorldDrawable.h"

#include <memory>
#include <string>

namespace Kestrune::Engine {

class TextTexture;

/// Text drawn in the world by the camera, at its object's transform (floating
/// "+1" texts, labels on the field). `fontSize` is in font pixels; at scale 1 a
/// text is fontSize / pixelsPerUnit world units high, and it follows the lossy
/// scale and rotation of its parents. The anchor places the text block around the
/// object's origin. Glyphs are rendered once per text, size and weight; colour and
/// alpha changes cost nothing.
class TextRenderer : public Behaviour, public WorldDrawable {
public:
    TextRenderer();
    ~TextRenderer() override;

    const std::string& text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    Color color() const { return _color; }
    void SetColor(Color color) { _color = color; }
    int fontSize() const { return _fontSize; }
    void SetFontSize(int size) { _fontSize = size; }
    bool bold() const { return _bold; }
    void SetBold(bool bold) { _bold = bold; }
    TextAnchor anchor() const { return _anchor; }
    void SetAnchor(TextAnchor anchor) { _anchor = anchor; }
    /// Font pixels per world unit at scale 1 (100: a 48 px text is 0.48 units high).
    float pixelsPerUnit() const { return _pixelsPerUnit; }
    void SetPixelsPerUnit(float ppu) { _pixelsPerUnit = ppu; }
    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    /// How many times the glyphs were rendered (a cache check for tests and tools).
    int renderCount() const;

    int worldSortingOrder() const override { return _sortingOrder; }
    void DrawWorld(Renderer& renderer, const Affine2D& worldToPixels) override;

protected:
    void OnActivated() override;
    void OnDeactivated() override;

private:
    std::string _text;
    Color _color = Color::White();
    int _fontSize = 48;
    bool _bold = false;
    TextAnchor _anchor = TextAnchor::MiddleCenter;
    float _pixelsPerUnit = 100.f;
    int _sortingOrder = 0;
    std::unique_ptr<TextTexture> _glyphs;
};

} // namespace Kestrune::Engine
