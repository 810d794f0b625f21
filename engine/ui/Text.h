#pragma once
#include "engine/core/Component.h"
#include "engine/render/TextAnchor.h"
#include "engine/ui/Graphic.h"

#include <memory>
#include <string>

namespace Kestrune::Engine {

class TextTexture;

enum class HorizontalWrapMode { Wrap, Overflow };

/// A UI text in its element's rectangle: font size in reference pixels, bold or
/// regular DejaVu Sans, a colour with alpha and an alignment. Lines wrap at the
/// rectangle's width unless the overflow is set; '\n' breaks a line. The glyphs are
/// rendered at the size they have on the screen and only again when the text, the
/// size, the weight or the wrap width changes; colour changes cost nothing.
class Text : public Behaviour, public Graphic {
public:
    Text();
    ~Text() override;

    const std::string& text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    int fontSize() const { return _fontSize; }
    void SetFontSize(int size) { _fontSize = size; }
    bool bold() const { return _bold; }
    void SetBold(bool bold) { _bold = bold; }
    TextAnchor alignment() const { return _alignment; }
    void SetAlignment(TextAnchor alignment) { _alignment = alignment; }
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;

    /// How many times the glyphs were rendered.
    int renderCount() const;

    bool graphicActive() const override { return isActiveAndEnabled(); }
    void DrawUI(const UIDrawContext& context) override;

private:
    std::string _text;
    int _fontSize = 40;
    bool _bold = false;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    std::unique_ptr<TextTexture> _glyphs;
};

} // namespace Kestrune::Engine
