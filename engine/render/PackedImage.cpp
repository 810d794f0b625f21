/*
 * Sizes a packed picture, builds its chain of half-size copies and works out the two flags that
 * let drawing take shortcuts. Pixels are filled in after Resize; the other two calls may then run
 * in either order, as BuildLevels copies the flags into new levels and DetectWhite into existing
 * ones.
 */
#include "engine/render/PackedImage.h"

#include <algorithm>

namespace Kestrune::Engine {

void PackedImage::Resize(int w, int h) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    levels.clear();
}

void PackedImage::BuildLevels(int maxLevels) {
    levels.clear();
    const PackedImage* src = this;
    while (static_cast<int>(levels.size()) < maxLevels && (src->width > 1 || src->height > 1)) {
        PackedImage next;
        next.width = std::max(src->width / 2, 1);
        next.height = std::max(src->height / 2, 1);
        next.pixels.resize(static_cast<std::size_t>(next.width) * static_cast<std::size_t>(next.height));
        for (int y = 0; y < next.height; ++y)
            for (int x = 0; x < next.width; ++x) {
                // The min reads the same texel twice once a side is down to 1. A width of 5 halves
                // to 2, and its last column is not read.
                const int x0 = std::min(2 * x, src->width - 1), x1 = std::min(2 * x + 1, src->width - 1);
                const int y0 = std::min(2 * y, src->height - 1), y1 = std::min(2 * y + 1, src->height - 1);
                const std::uint32_t p[4] = {src->pixels[static_cast<std::size_t>(y0 * src->width + x0)],
                                            src->pixels[static_cast<std::size_t>(y0 * src->width + x1)],
                                            src->pixels[static_cast<std::size_t>(y1 * src->width + x0)],
                                            src->pixels[static_cast<std::size_t>(y1 * src->width + x1)]};
                std::uint32_t out = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    // Starting at 2 rounds to nearest: 0, 0, 255, 255 gives 514 - 2 + 2 = 512, and
                    // 512 / 4 = 128. Four equal bytes give themselves, so the flags hold for the
                    // levels too.
                    std::uint32_t sum = 2;
                    for (std::uint32_t v : p) sum += (v >> shift) & 0xFFu;
                    out |= (sum / 4) << shift;
                }
                next.pixels[static_cast<std::size_t>(y * next.width + x)] = out;
            }
        next.whiteRgb = whiteRgb;
        next.uniform = uniform;
        levels.push_back(std::move(next));
        // push_back may move the earlier levels, so the pointer is taken afresh each time.
        src = &levels.back();
    }
}

void PackedImage::DetectWhite() {
    whiteRgb = !pixels.empty() && std::all_of(pixels.begin(), pixels.end(),
                                              [](std::uint32_t p) { return (p & 0x00FFFFFFu) == 0x00FFFFFFu; });
    uniform = !pixels.empty() &&
              std::all_of(pixels.begin(), pixels.end(), [this](std::uint32_t p) { return p == pixels.front(); });
    for (auto& l : levels) {
        l.whiteRgb = whiteRgb;
        l.uniform = uniform;
    }
}

} // namespace Kestrune::Engine
