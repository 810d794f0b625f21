#pragma once
#include "engine/render/PackedImage.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Kestrune::Engine {

/// Horizontal alignment of the lines of a wrapped text block.
enum class LineAlign { Left, Center, Right };

/// White glyphs of one text, rendered with SDL2_ttf and kept until the text, the
/// pixel size, the weight, the wrap width or the alignment changes. Colour is put
/// on when drawing, so fading or recolouring a text renders nothing.
class TextTexture : public Texture {
public:
    TextTexture();
    ~TextTexture() override;

    /// Makes the glyphs show this text; false for empty text or when no font is
    /// available. `wrapWidth` <= 0 breaks lines only at '\n'.
    bool Update(std::string_view text, int pixelSize, bool bold, int wrapWidth, LineAlign align);
    int renderCount() const { return _renders; }

    const PackedImage* PackedPixels() override { return _image.pixels.empty() ? nullptr : &_image; }
    std::uint64_t contentVersion() const override { return static_cast<std::uint64_t>(_renders); }

private:
    PackedImage _image;
    std::string _text;
    int _pixelSize = 0;
    bool _bold = false;
    int _wrapWidth = 0;
    LineAlign _align = LineAlign::Left;
    bool _valid = false;
    int _renders = 0;
};

} // namespace Kestrune::Engine
