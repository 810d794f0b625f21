#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kestrune::Testing {

/// An 8-bit RGBA picture as a reader other than the engine's own sees it, top row first.
struct DecodedPng {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    /// The pixel at column x of row y, counted from the top.
    std::array<int, 4> At(int x, int yFromTop) const;
    /// The same pixel as 0xAARRGGBB.
    std::uint32_t Argb(int x, int yFromTop) const;
};

/// Reads a PNG file through libpng's row-by-row interface (the engine encodes and
/// decodes through its one-call interface), expanded to 8-bit RGBA whatever the
/// file's colour type and depth. Nothing, and the reason in `error`, when the file
/// is missing or not a PNG.
std::optional<DecodedPng> ReadPng(const std::string& path, std::string* error = nullptr);

} // namespace Kestrune::Testing
