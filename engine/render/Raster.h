#pragma once
#include "engine/core/Math.h"
#include "engine/render/Rect.h"
#include "engine/render/Renderer.h"

#include <cstdint>

namespace Kestrune::Engine {

struct PackedImage;

/// A block of ARGB words that the rasteriser draws into.
struct RasterView {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; ///< words per row
};

/// The headless renderer's drawing: integer, deterministic, straight-alpha
/// blending like SDL's (rgb = s·a + d·(1 − a), alpha = a + d·(1 − a)). Axis-aligned
/// quads snap their edges to whole pixels like the SDL backends do; other quads are
/// filled pixel by pixel where the pixel centre falls inside.
class Raster {
public:
    static std::uint32_t Pack(Color c);
    static void Fill(const RasterView& view, std::uint32_t argb);
    static void FillRect(const RasterView& view, const Rect& pixels, Color color);
    static void FillQuad(const RasterView& view, const Quad& quad, Color color);
    /// `source` in image pixels, origin top left. With `filter`, a picture drawn
    /// at less than half its size samples the matching half-size level, and one
    /// blown up to more than 1.7 times its size samples bilinearly; otherwise the
    /// nearest pixels.
    static void DrawImage(const RasterView& view, const PackedImage& image, const Rect& source, const Quad& quad,
                          Color tint, bool filter);
};

} // namespace Kestrune::Engine
