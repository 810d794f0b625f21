#pragma once
#include "engine/core/Math.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kestrune::Engine {

/// PNG files to and from float colour buffers (row 0 = the picture's bottom row).
namespace PngCodec {
/// Encodes width × height pixels; `withAlpha` false writes RGB. Empty on failure.
std::vector<std::uint8_t> Encode(const std::vector<Color>& pixels, int width, int height, bool withAlpha);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Color> pixels;
};
/// Decodes any PNG into RGBA colours; nothing (and the reason in `error`) on failure.
std::optional<Image> Decode(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);
} // namespace PngCodec

} // namespace Kestrune::Engine
