#pragma once
#include "engine/core/Math.h"
#include "engine/render/PackedImage.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestrune::Engine {

/// A texture whose pixels live in memory as float colours.
///
/// The pixel buffer is a plain `std::vector<Color>` of width × height entries in
/// row-major order, and row 0 is the BOTTOM row of the picture (index = y × width + x,
/// y counted upwards, as texture coordinates count). Values are stored as given;
/// they are clamped to 0..1 only when drawn or encoded.
///
/// Changes to the pixels reach the screen after `Apply()`. Everything but
/// `ReadPixels` works without a renderer; the pixel calls touch only this object,
/// so a thread that owns the texture may use them (drawing stays on the main thread).
class Texture2D : public Texture {
public:
    /// A texture of `width` × `height` transparent black pixels. A negative size
    /// counts as 0 (with an error line). Mipmaps are not made; the flag is kept.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);
    ~Texture2D() override;

    TextureFormat format() const { return _format; }
    bool mipChain() const { return _mipChain; }

    /// A copy of every pixel (bottom row first).
    std::vector<Color> GetPixels() const { return _pixels; }
    /// The buffer itself, without a copy.
    const std::vector<Color>& pixels() const { return _pixels; }
    /// Replaces every pixel. A buffer of the wrong length logs an error and changes
    /// nothing. RGB24 textures store alpha 1.
    bool SetPixels(const std::vector<Color>& pixels);
    bool SetPixels(std::vector<Color>&& pixels);
    /// One pixel (x right, y up); coordinates outside the texture are clamped.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color color);

    /// New size with transparent black content (the old content is discarded).
    bool Resize(int width, int height);
    /// Resize and set all pixels in one step, taking over `pixels` (width × height
    /// entries) without filling or copying a buffer; false (nothing changed, with an
    /// error line) when the sizes do not match. The previous pixels are handed back
    /// in `previous` when given, so a caller can free a large buffer elsewhere.
    bool Reinitialize(int width, int height, std::vector<Color>&& pixels, std::vector<Color>* previous = nullptr);
    bool Resize(int width, int height, TextureFormat format, bool mipChain);

    /// Marks the pixels for upload; the next draw uses the new content.
    void Apply();

    /// Copies `source` (pixels of the active render target, origin at its bottom
    /// left) into this texture with its bottom-left corner at (destX, destY). The
    /// source is `RenderTexture::active`, or the screen when none is active. Parts
    /// outside the source or this texture are left unchanged (with a warning);
    /// without a renderer nothing is read (error line). Call `Apply()` to show it.
    void ReadPixels(const Rect& source, int destX, int destY);

    /// The picture as a PNG file: RGB for RGB24, RGBA otherwise; the PNG's first row
    /// is the picture's top row. Empty (with an error line) for an empty texture.
    std::vector<std::uint8_t> EncodeToPNG() const;
    /// Replaces size and content with a decoded PNG; false (error line, nothing
    /// changed) when the bytes are not a readable PNG.
    bool LoadImage(const std::vector<std::uint8_t>& png);
    /// A new texture from PNG bytes (RGBA32), or null with an error line.
    static std::shared_ptr<Texture2D> CreateFromPNG(const std::vector<std::uint8_t>& png);

    const PackedImage* PackedPixels() override;
    std::uint64_t contentVersion() const override { return _version; }
    /// How many times the pixels were packed for drawing (a draw after Apply does it).
    int uploadCount() const { return _uploads; }

private:
    void NormaliseAlpha();

    TextureFormat _format;
    bool _mipChain;
    std::uint64_t _version = 1;
    std::uint64_t _packedVersion = 0;
    int _uploads = 0;
    std::vector<Color> _pixels;
    PackedImage _packed;
};

} // namespace Kestrune::Engine
