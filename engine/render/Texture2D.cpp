/*
 * Holds a picture as float colours with the bottom row first and packs it into 8-bit ARGB with the
 * top row first when a renderer asks. Two counters link the halves: _version moves on Apply, on a
 * resize and on loading, and PackedPixels packs again when _packedVersion differs from it.
 * SetPixels, SetPixel and ReadPixels leave _version alone, so their changes need an Apply to be
 * drawn. Writes into an RGB24 texture force alpha to 1, so readers can rely on that.
 */
#include "engine/render/Texture2D.h"

#include "engine/platform/Log.h"
#include "engine/render/PngCodec.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace Kestrune::Engine {

namespace {
// Runs in the constructor's initialiser list, before the base class stores the size, so that Count
// never casts a negative number to a huge unsigned one there.
int CheckedSize(int v, const char* what) {
    if (v >= 0) return v;
    Log::Error(std::string("[Texture2D] negative ") + what + " " + std::to_string(v) + ", using 0");
    return 0;
}
std::size_t Count(int w, int h) { return static_cast<std::size_t>(w) * static_cast<std::size_t>(h); }
std::uint32_t PackArgb(const Color& c) {
    // Adding 0.5 makes the cast round to nearest instead of down: 0.5 becomes 127.5 + 0.5 = 128,
    // and 1 becomes 255.5, cut to 255.
    auto b = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return (b(c.a) << 24) | (b(c.r) << 16) | (b(c.g) << 8) | b(c.b);
}
} // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : Texture(CheckedSize(width, "width"), CheckedSize(height, "height")), _format(format), _mipChain(mipChain) {
    _pixels.assign(Count(_width, _height), Color::Clear());
    NormaliseAlpha();
}

Texture2D::~Texture2D() = default;

// Keeps the RGB24 rule that stored alpha is 1. It has to follow each step that replaces the whole
// buffer, since both the clear colour and a caller's pixels can bring another alpha.
void Texture2D::NormaliseAlpha() {
    if (_format != TextureFormat::RGB24) return;
    for (auto& c : _pixels) c.a = 1.f;
}

bool Texture2D::SetPixels(const std::vector<Color>& pixels) {
    if (pixels.size() != _pixels.size()) {
        Log::Error("[Texture2D.SetPixels] " + std::to_string(pixels.size()) + " colours for a " +
                   std::to_string(_width) + "x" + std::to_string(_height) + " texture");
        return false;
    }
    _pixels = pixels;
    NormaliseAlpha();
    return true;
}

bool Texture2D::SetPixels(std::vector<Color>&& pixels) {
    // A wrong length goes to the copying overload, which logs the error and returns false, so the
    // caller's buffer is not moved from. The cast selects that overload; without it this one would
    // call itself.
    if (pixels.size() != _pixels.size()) return SetPixels(static_cast<const std::vector<Color>&>(pixels));
    _pixels = std::move(pixels);
    NormaliseAlpha();
    return true;
}

Color Texture2D::GetPixel(int x, int y) const {
    // Must come before the clamps: with a width or height of 0 the upper bound would be -1, below
    // the lower one, which std::clamp does not allow.
    if (_pixels.empty()) return Color::Clear();
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    return _pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)];
}

// Unlike GetPixel, which clamps to the nearest edge, a write outside the texture is ignored, so
// shapes may run over the border without smearing onto it.
void Texture2D::SetPixel(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    if (_format == TextureFormat::RGB24) color.a = 1.f;
    _pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)] = color;
}

bool Texture2D::Resize(int width, int height) { return Resize(width, height, _format, _mipChain); }

bool Texture2D::Resize(int width, int height, TextureFormat format, bool mipChain) {
    if (width < 0 || height < 0) {
        Log::Error("[Texture2D.Resize] invalid size " + std::to_string(width) + "x" + std::to_string(height));
        return false;
    }
    _width = width;
    _height = height;
    _format = format;
    _mipChain = mipChain;
    _pixels.assign(Count(width, height), Color::Clear());
    NormaliseAlpha();
    // The packed copy still has the old size, so it is made stale at once, without waiting for
    // Apply.
    ++_version;
    return true;
}

bool Texture2D::Reinitialize(int width, int height, std::vector<Color>&& pixels, std::vector<Color>* previous) {
    if (width < 0 || height < 0 || pixels.size() != Count(width, height)) {
        Log::Error("[Texture2D.Reinitialize] " + std::to_string(pixels.size()) + " pixels do not fill " +
                   std::to_string(width) + "x" + std::to_string(height));
        return false;
    }
    _width = width;
    _height = height;
    // The swap must come before the move: it hands the old pixels to the caller, and whatever the
    // caller's vector held is dropped by the assignment below.
    if (previous) previous->swap(_pixels);
    _pixels = std::move(pixels);
    NormaliseAlpha();
    ++_version;
    return true;
}

void Texture2D::Apply() { ++_version; }

void Texture2D::ReadPixels(const Rect& source, int destX, int destY) {
    Renderer* renderer = Renderer::Current();
    if (!renderer) {
        Log::Error("[Texture2D.ReadPixels] no renderer: nothing to read from");
        return;
    }
    // Edges are rounded to the nearest pixel, so 10.4 becomes 10 and 10.6 becomes 11.
    RectInt want{static_cast<int>(std::lround(source.x)), static_cast<int>(std::lround(source.y)),
                 static_cast<int>(std::lround(source.width)), static_cast<int>(std::lround(source.height))};
    std::vector<Color> read;
    RectInt got = renderer->ReadPixels(RenderTexture::active, want, read);
    if (got.width <= 0 || got.height <= 0) {
        Log::Warning("[Texture2D.ReadPixels] the rectangle lies outside the render target");
        return;
    }
    if (got != want)
        Log::Warning("[Texture2D.ReadPixels] the rectangle reaches outside the render target; reading the part inside");
    // The clipped part keeps its place relative to the requested rectangle.
    const int baseX = destX + (got.x - want.x);
    // For example, a request from y = -10 that is cut to start at y = 0 with destY = 5 gives 5 +
    // (0 - -10) = 15, leaving the ten missing rows untouched.
    const int baseY = destY + (got.y - want.y);
    bool clipped = false;
    for (int y = 0; y < got.height; ++y) {
        const int ty = baseY + y;
        // A row outside the texture is skipped but noted, so that one warning after the loop
        // covers the whole call.
        if (ty < 0 || ty >= _height) {
            clipped = true;
            continue;
        }
        for (int x = 0; x < got.width; ++x) {
            const int tx = baseX + x;
            if (tx < 0 || tx >= _width) {
                clipped = true;
                continue;
            }
            Color c =
                read[static_cast<std::size_t>(y) * static_cast<std::size_t>(got.width) + static_cast<std::size_t>(x)];
            if (_format == TextureFormat::RGB24) c.a = 1.f;
            _pixels[static_cast<std::size_t>(ty) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(tx)] = c;
        }
    }
    if (clipped)
        Log::Warning(
            "[Texture2D.ReadPixels] the pixels do not fit into the texture at the given place; the rest is dropped");
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    if (_width == 0 || _height == 0) {
        Log::Error("[Texture2D.EncodeToPNG] the texture is empty");
        return {};
    }
    auto png = PngCodec::Encode(_pixels, _width, _height, _format != TextureFormat::RGB24);
    if (png.empty()) Log::Error("[Texture2D.EncodeToPNG] the PNG encoder failed");
    return png;
}

bool Texture2D::LoadImage(const std::vector<std::uint8_t>& png) {
    std::string why;
    // Decoding goes into a separate image, and the members are touched after it succeeds, so a bad
    // file leaves size and pixels as they were.
    auto image = PngCodec::Decode(png, &why);
    if (!image) {
        Log::Error("[Texture2D.LoadImage] cannot read the PNG: " + why);
        return false;
    }
    _width = image->width;
    _height = image->height;
    _pixels = std::move(image->pixels);
    NormaliseAlpha();
    ++_version;
    return true;
}

std::shared_ptr<Texture2D> Texture2D::CreateFromPNG(const std::vector<std::uint8_t>& png) {
    // The empty texture is a starting point; LoadImage gives it its size and pixels.
    auto texture = std::make_shared<Texture2D>(0, 0, TextureFormat::RGBA32);
    if (!texture->LoadImage(png)) return nullptr;
    return texture;
}

const PackedImage* Texture2D::PackedPixels() {
    if (_width == 0 || _height == 0) return nullptr;
    // _version starts at 1 and _packedVersion at 0, so the first call packs even without an Apply.
    if (_packedVersion == _version) return &_packed;
    _packed.Resize(_width, _height);
    for (int y = 0; y < _height; ++y) {
        // Flips the rows: in a texture 4 high, packed row 0 is read from stored row 3 and packed
        // row 3 from stored row 0.
        const Color* src = &_pixels[static_cast<std::size_t>(_height - 1 - y) * static_cast<std::size_t>(_width)];
        std::uint32_t* dst = &_packed.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(_width)];
        for (int x = 0; x < _width; ++x) dst[x] = PackArgb(src[x]);
    }
    _packed.DetectWhite();
    // Smaller copies keep small drawings of large pictures smooth in software.
    if (filterMode != FilterMode::Point) _packed.BuildLevels();
    _packedVersion = _version;
    ++_uploads;
    return &_packed;
}

} // namespace Kestrune::Engine
