#include "engine/render/Texture.h"

#include "engine/render/Renderer.h"

#include <SDL.h>

namespace Kestrune::Engine {

Texture::~Texture() { DropSdlCopy(); }

void Texture::DropSdlCopy() {
    // A renderer frees its textures when it goes; only a live one's are ours to free.
    if (_sdl.texture && Renderer::IsLive(_sdl.owner)) SDL_DestroyTexture(_sdl.texture);
    _sdl = SdlCopy{};
}

} // namespace Kestrune::Engine
