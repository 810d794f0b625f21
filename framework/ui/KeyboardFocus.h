#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Kestrune::UiKit {

class Focusable;

/// The keyboard's way through the controls (see Focusable): on the topmost screen
/// that has reachable controls, Space or Return presses the focused one, Tab and
/// the arrow keys move the focus. The focus ring shows once any key was used, until
/// the pointer is pressed; a move key while it is hidden first shows it where the
/// focus is. Nothing happens while an ad or a prompt covers the game.
class KeyboardFocus : public Engine::Behaviour {
public:
    void Update() override;

private:
    Engine::Ref<Focusable> _focused;
    bool _ringsShown = false;
    float _time = 0.f;
};

} // namespace Kestrune::UiKit
