#pragma once
#include <cstdint>
#include <vector>

namespace Kestrune::Engine {

/// Pixels as the renderers upload and draw them: 32-bit ARGB words (alpha in the
/// top byte, straight alpha), TOP row first, `width` words a row. `levels` holds
/// half-size copies (each a 2 × 2 box average of the one before) that the raster
/// renderer samples when it draws a picture much smaller than it is.
struct PackedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::vector<PackedImage> levels;
    /// Every pixel's colour is white (only alpha varies): generated shapes and
    /// glyphs. The rasteriser then takes the colour from the tint alone.
    bool whiteRgb = false;
    /// Every pixel is the same (a plain square): drawing it is a fill.
    bool uniform = false;

    void Resize(int w, int h);
    /// Rebuilds the half-size chain down to 1 × 1 (or `maxLevels` levels).
    void BuildLevels(int maxLevels = 8);
    /// Sets `whiteRgb` and `uniform` from the pixels (the levels inherit them).
    void DetectWhite();
};

} // namespace Kestrune::Engine
