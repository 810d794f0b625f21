#pragma once
#include <memory>
#include <string>

namespace Kestrune::Engine {
class Sprite;
}

namespace Kestrune::Game {

/// The game's own generated pictures, next to the engine's shapes: white art that
/// images tint.
class GameArt {
public:
    static constexpr const char* FocusRing = "FocusRing"; ///< a rounded outline, 9-sliced like RoundedRect
    static constexpr const char* VideoIcon = "VideoIcon"; ///< a rounded screen with a play triangle cut out
    static constexpr const char* PauseIcon = "PauseIcon"; ///< two bars

    /// A sprite by name: the game's own, or one of the engine's (GeneratedSprites).
    static std::shared_ptr<Engine::Sprite> Sprite(const std::string& name);
};

} // namespace Kestrune::Game
