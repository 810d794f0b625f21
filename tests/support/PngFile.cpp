/*
 * Decodes a PNG file into 8-bit RGBA with libpng and looks up single pixels in the result. ReadPng
 * holds the file, the libpng structs and the buffers; Read sets the place an error jumps back to;
 * ReadInto makes the calls that may jump. An error passes through Fail, which leaves its text in
 * the Failure that ReadPng holds, so the text outlives the jump and the freeing of the structs.
 */
#include "support/PngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace Kestrune::Testing {

// Coordinates are not checked, so both must lie inside the picture. Four bytes make a pixel: in a
// picture 10 wide, x 3 of row 2 starts at byte (2 * 10 + 3) * 4 = 92.
std::array<int, 4> DecodedPng::At(int x, int yFromTop) const {
    const std::size_t i =
        (static_cast<std::size_t>(yFromTop) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// Alpha moves from the last byte to the top one: the bytes 11 22 33 FF become 0xFF112233.
std::uint32_t DecodedPng::Argb(int x, int yFromTop) const {
    const auto p = At(x, yFromTop);
    return (static_cast<std::uint32_t>(p[3]) << 24) | (static_cast<std::uint32_t>(p[0]) << 16) |
           (static_cast<std::uint32_t>(p[1]) << 8) | static_cast<std::uint32_t>(p[2]);
}

namespace {

// libpng reports an error by jumping back to where the read started; the message
// waits here, in plain memory, until the jump has landed.
struct Failure {
    char message[256] = "";
};

// libpng requires that an error handler does not return, hence the jump. A message longer than 255
// characters is cut.
void Fail(png_structp png, png_const_charp message) {
    std::snprintf(static_cast<Failure*>(png_get_error_ptr(png))->message, sizeof Failure::message, "%s", message);
    png_longjmp(png, 1);
}
// Given in place of libpng's default warning handler, which would print to stderr.
void Quiet(png_structp, png_const_charp) {}

// The calls that may jump. No object with a destructor is alive in this frame while
// libpng runs, and what they fill lives in the caller's.
[[gnu::noinline]] void ReadInto(png_structp png, png_infop info, std::FILE* file, DecodedPng& out,
                                std::vector<png_bytep>& rows) {
    png_init_io(png, file);
    png_read_info(png, info);
    // These requests bring each colour type and depth to four bytes a pixel; the 0xFF alpha is
    // added only where the file brings none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Has to follow the requests above, since it applies them to the row layout that the stride
    // below counts on.
    png_read_update_info(png, info);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    const std::size_t stride = static_cast<std::size_t>(out.width) * 4;
    out.rgba.resize(stride * static_cast<std::size_t>(out.height));
    rows.resize(static_cast<std::size_t>(out.height));
    // The rows point into out.rgba, which must not be resized from here on.
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = &out.rgba[y * stride];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
}

bool Read(png_structp png, png_infop info, std::FILE* file, DecodedPng& out, std::vector<png_bytep>& rows) {
    // The first pass gets 0 and goes on; a jump from Fail arrives here with 1. This frame must
    // still be live then, so the call cannot move into ReadInto.
    if (setjmp(png_jmpbuf(png))) return false;
    ReadInto(png, info, file, out, rows);
    return true;
}

} // namespace

std::optional<DecodedPng> ReadPng(const std::string& path, std::string* error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        if (error) *error = "cannot open " + path;
        return std::nullopt;
    }
    Failure failure;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, &Fail, &Quiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        if (error) *error = "libpng cannot start";
        return std::nullopt;
    }
    DecodedPng out;
    std::vector<png_bytep> rows;
    const bool ok = Read(png, info, file.get(), out, rows);
    // Runs after success and failure alike, before either return.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        if (error) *error = failure.message[0] ? failure.message : "not a PNG";
        return std::nullopt;
    }
    return out;
}

} // namespace Kestrune::Testing
