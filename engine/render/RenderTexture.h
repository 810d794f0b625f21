#pragma once
#include "engine/platform/HostContext.h"
#include "engine/render/PackedImage.h"
#include "engine/render/Texture.h"

namespace Kestrune::Engine {

enum class RenderTextureFormat { ARGB32, Default };

/// A texture that cameras draw into. Its pixels live with the renderer; read them
/// with `Texture2D::ReadPixels` while it is `RenderTexture::active`. The content
/// starts transparent black and is lost when the renderer changes.
class RenderTexture : public Texture {
public:
    /// Describes the texture; `Create()` (or the first use) makes it. `depth` (bits
    /// of a depth buffer) is kept for the caller: 2D drawing needs none.
    RenderTexture(int width, int height, int depth = 0, RenderTextureFormat format = RenderTextureFormat::ARGB32);
    ~RenderTexture() override;

    /// Makes the renderer-side texture; false (error line) without a renderer or
    /// for a size below 1.
    bool Create();
    /// Frees the renderer-side texture; the next use makes a new, cleared one.
    void Release();
    bool IsCreated() const;

    int depth() const { return _depth; }
    RenderTextureFormat format() const { return _format; }

    /// The render target that ReadPixels reads; null means the screen. A render
    /// texture that is destroyed while active clears it. One per environment, like
    /// the renderers (see HostContext).
    static inline ContextValue<RenderTexture*, ContextScope::Environment> active;

    // --- for the renderers (engine internal) ---
    const PackedImage* PackedPixels() override { return _raster.pixels.empty() ? nullptr : &_raster; }
    std::uint64_t contentVersion() const override { return _version; }
    bool isRenderTarget() const override { return true; }
    /// The raster renderer's pixels of this target and the renderer they belong to.
    PackedImage& rasterPixels() { return _raster; }
    std::uint64_t rasterOwner = 0;
    /// Called by a renderer that drew into it.
    void Touch() { ++_version; }

private:
    int _depth;
    RenderTextureFormat _format;
    std::uint64_t _version = 1;
    PackedImage _raster;
};

} // namespace Kestrune::Engine
