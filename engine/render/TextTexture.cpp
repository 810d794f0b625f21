/*
 * Turns a string into a bitmap of white glyphs through SDL_ttf and keeps it with the settings it
 * was made from. Update compares those settings first, and on a difference renders, converts to
 * ARGB8888 and copies the rows into the packed image. The render counter doubles as the content
 * version, which tells renderers that a new upload is due.
 */
#include "engine/render/TextTexture.h"

#include "engine/render/Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

namespace Kestrune::Engine {

TextTexture::TextTexture() : Texture(0, 0) { filterMode = FilterMode::Bilinear; }
TextTexture::~TextTexture() = default;

bool TextTexture::Update(std::string_view text, int pixelSize, bool bold, int wrapWidth, LineAlign align) {
    // Clamping comes before the comparison, so sizes 1024 and 2000 share one cached result.
    pixelSize = std::clamp(pixelSize, 1, 1024);
    wrapWidth = std::max(wrapWidth, 0);
    if (_valid && _text == text && _pixelSize == pixelSize && _bold == bold && _wrapWidth == wrapWidth &&
        _align == align)
        return !_image.pixels.empty();
    _text.assign(text);
    _pixelSize = pixelSize;
    _bold = bold;
    _wrapWidth = wrapWidth;
    _align = align;
    // Set before the steps that can fail: a failed attempt is remembered too, and the same request
    // returns false without trying again until a setting changes.
    _valid = true;
    _image = PackedImage{};
    _width = _height = 0;
    if (_text.empty()) return false;
    TTF_Font* font = Fonts::Get(pixelSize, bold);
    if (!font) return false;
    TTF_SetFontWrappedAlign(font, align == LineAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == LineAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                              : TTF_WRAPPED_ALIGN_CENTER);
    // White glyphs: the colour is put on when drawing.
    SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(font, _text.c_str(), SDL_Color{255, 255, 255, 255},
                                                           static_cast<Uint32>(wrapWidth));
    ++_renders;
    if (!rendered) return false;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!argb) return false;
    _image.Resize(argb->w, argb->h);
    SDL_LockSurface(argb);
    // Row by row, because a surface's pitch may be larger than its width * 4 bytes.
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(&_image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(argb->w)],
                    static_cast<const std::uint8_t*>(argb->pixels) + static_cast<std::ptrdiff_t>(y) * argb->pitch,
                    static_cast<std::size_t>(argb->w) * 4);
    SDL_UnlockSurface(argb);
    _image.DetectWhite();
    _width = argb->w;
    _height = argb->h;
    SDL_FreeSurface(argb);
    return true;
}

} // namespace Kestrune::Engine
