#pragma once

namespace Kestrune::Game {

/// The game's own generated pictures, next to the engine's shapes: white art that
/// images tint. Each name is a sprite of Engine::GeneratedSprites, made on the
/// first call.
class GameArt {
public:
    /// A rounded screen with a play triangle cut out.
    static const char* VideoIcon();
    /// Two bars.
    static const char* PauseIcon();
};

} // namespace Kestrune::Game
