#pragma once
#include "engine/core/Component.h"

#include <vector>

namespace Kestrune::Engine {
class Button;
class Image;
} // namespace Kestrune::Engine

namespace Kestrune::UiKit {

/// A button the keyboard reaches: Space or Return presses the focused one, Tab and
/// the arrow keys move the focus (KeyboardFocus). It shows a ring while focused.
class Focusable : public Engine::Behaviour {
public:
    int order = 0;
    Engine::Button* button = nullptr;
    Engine::Image* ring = nullptr;

    /// Makes `button` reachable at `order` (lower first), with the theme's focus ring
    /// around it, a little outside it and drawn over it (its last child).
    static Focusable* Add(Engine::Button* button, int order);

    void Awake() override;
    /// Every live one, in the order they were made.
    static std::vector<Focusable*> All();
};

} // namespace Kestrune::UiKit
