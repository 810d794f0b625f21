#pragma once
#include "framework/ui/PauseMenu.h"

namespace Kestrune::Engine {
class GameObject;
}

namespace Kestrune::UiKit {

/// What lives above the scenes for the whole run, on one object kept across scene
/// loads: the screen fade (ScreenFade), the pause panel with `panel` (PauseMenu),
/// the toast over it (Toast) and the keyboard's way through the controls
/// (KeyboardFocus), all in the current Theme. A game makes it once, in its
/// set-up, after setting its theme.
Engine::GameObject* BuildShell(PausePanel panel = {});

} // namespace Kestrune::UiKit
