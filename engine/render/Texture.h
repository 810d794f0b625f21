#pragma once
#include <cstdint>
#include <string>

struct SDL_Texture;

namespace Kestrune::Engine {

struct PackedImage;

/// Pixel layouts a texture can be created with. Pixels are held as float colours
/// whatever the layout; the layout decides whether alpha is kept (RGB24 drops it)
/// and how PNG files are written.
enum class TextureFormat { RGBA32, RGB24, ARGB32 };
enum class TextureWrapMode { Repeat, Clamp, Mirror };
enum class FilterMode { Point, Bilinear, Trilinear };

/// What Texture2D, RenderTexture and text textures share: a size, sampling
/// settings, and the copies the renderers keep. A renderer-side copy belongs to one
/// renderer; another renderer makes its own, and a texture that outlives its
/// renderer forgets the copy (the renderer freed it).
class Texture {
public:
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    std::string name;
    int width() const { return _width; }
    int height() const { return _height; }

    /// Stored for the code that asks; drawing clamps at the edges whatever is set.
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    /// Point samples the nearest pixel; the others filter.
    FilterMode filterMode = FilterMode::Bilinear;

    // --- for the renderers (engine internal) ---
    /// The pixels to draw from (top row first); null when there are none.
    virtual const PackedImage* PackedPixels() = 0;
    /// Changes whenever the content to draw changes (an upload is due).
    virtual std::uint64_t contentVersion() const = 0;
    virtual bool isRenderTarget() const { return false; }

    /// The SDL renderer's texture of this one: kept by SdlRenderer.
    struct SdlCopy {
        SDL_Texture* texture = nullptr;
        std::uint64_t owner = 0;
        std::uint64_t version = ~0ull;
    };
    SdlCopy& sdlCopy() { return _sdl; }
    /// Frees the SDL copy if its renderer is still alive.
    void DropSdlCopy();

protected:
    Texture(int width, int height) : _width(width), _height(height) {}

    int _width = 0;
    int _height = 0;

private:
    SdlCopy _sdl;
};

} // namespace Kestrune::Engine
