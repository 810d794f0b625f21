#pragma once
#include "framework/ui/Theme.h"

namespace Kestrune::Engine {
class GameObject;
}

namespace Kestrune::Game {

/// The ball game's look and its pause panel, over the framework's shell
/// (UiKit::BuildShell).
class GameShell {
public:
    /// The game's palette on the framework's screens, and its button sound.
    static UiKit::Theme Theme();
    /// Sets the theme and makes the shell with RESUME, SOUND (also M), MUSIC,
    /// HAPTICS and QUIT GAME; `showKeys` lists the keys on the panel.
    static Engine::GameObject* Build(bool showKeys);
    /// Sound on or off, with a short note on screen.
    static void ToggleSound();
};

} // namespace Kestrune::Game
