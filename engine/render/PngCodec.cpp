/*
 * Converts between float colour buffers and PNG bytes in memory through libpng's simplified API.
 * Both directions go through a tightly packed 8-bit buffer, and both turn the rows over, because
 * PNG stores the top row first. Failures come back as an empty vector or an empty optional, not as
 * exceptions from this code.
 */
#include "engine/render/PngCodec.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace Kestrune::Engine::PngCodec {

namespace {
// Clamps, then rounds to nearest by adding a half before truncating: 0.5 gives 127.5 + 0.5 = 128.
// A byte that Decode divided by 255 comes back unchanged.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
} // namespace

std::vector<std::uint8_t> Encode(const std::vector<Color>& pixels, int width, int height, bool withAlpha) {
    // The size must match exactly, since the loop below indexes by width and height alone.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return {};
    const int channels = withAlpha ? 4 : 3;
    const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    std::vector<std::uint8_t> raw(stride * static_cast<std::size_t>(height));
    // PNG rows run top to bottom; ours run bottom to top.
    for (int y = 0; y < height; ++y) {
        const Color* src = &pixels[static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width)];
        std::uint8_t* dst = &raw[static_cast<std::size_t>(y) * stride];
        for (int x = 0; x < width; ++x, dst += channels) {
            dst[0] = ToByte(src[x].r);
            dst[1] = ToByte(src[x].g);
            dst[2] = ToByte(src[x].b);
            if (withAlpha) dst[3] = ToByte(src[x].a);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // With a null buffer libpng only reports the bytes needed; the second call does the writing.
    // The positive stride tells it that raw starts with the top row.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, raw.data(), static_cast<png_int_32>(stride), nullptr)) {
        png_image_free(&image);
        return {};
    }
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, raw.data(), static_cast<png_int_32>(stride),
                                   nullptr)) {
        png_image_free(&image);
        return {};
    }
    // The second call sets size to the bytes really written, so the vector is cut to that.
    out.resize(size);
    return out;
}

std::optional<Image> Decode(const std::vector<std::uint8_t>& bytes, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Image> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (bytes.empty()) return fail("no data");
    png_image image;
    // libpng needs its opaque pointer null and the version set before reading begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        // The message lives inside image, so it is copied out before the struct is released.
        std::string why = image.message;
        png_image_free(&image);
        return fail(why.empty() ? "not a PNG" : why);
    }
    // A hostile header can claim a huge picture; refuse more than 16k × 16k.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        png_image_free(&image);
        return fail("unsupported size");
    }
    // Set between the two read calls: libpng then converts whatever the file holds to 8-bit RGBA,
    // and PNG_IMAGE_SIZE below depends on it. At the largest size allowed that is 16384 × 16384 ×
    // 4 bytes, or 1 GiB.
    image.format = PNG_FORMAT_RGBA;
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    std::vector<std::uint8_t> raw(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which matches the width × 4 used below.
    if (!png_image_finish_read(&image, nullptr, raw.data(), 0, nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        return fail(why.empty() ? "broken PNG" : why);
    }
    Image out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // With height 3, output row 0 reads raw row 2, the picture's bottom.
        const std::uint8_t* src = &raw[static_cast<std::size_t>(height - 1 - y) * stride];
        Color* dst = &out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
        for (int x = 0; x < width; ++x, src += 4)
            dst[x] = {src[0] / 255.f, src[1] / 255.f, src[2] / 255.f, src[3] / 255.f};
    }
    return out;
}

} // namespace Kestrune::Engine::PngCodec
