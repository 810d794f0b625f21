#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/UIEvent.h"

namespace Kestrune::Engine {

class Graphic;

/// A control that fires `onClick` when the pointer is released over the same
/// button that it was pressed on, while the button is interactable and enabled.
/// It tints its target graphic (the Graphic on its own object unless another object
/// is given): normal, pressed while held over it, or disabled. It needs a Graphic
/// with raycastTarget on its object or below to be hit.
class Button : public Behaviour {
public:
    UIEvent<> onClick;

    bool interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }

    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// The object whose Graphic is tinted; null: this object.
    Ref<GameObject> targetGraphic;

    /// Whether the pointer is down on this button (and over it).
    bool isPressed() const { return _pressed && _pointerInside; }
    /// Whether presses reach it now: alive, active, enabled and interactable.
    bool IsInteractable() const { return _interactable && isActiveAndEnabled(); }

    /// Puts the tint of the current state on the target graphic (the UI does this
    /// before drawing).
    void RefreshTint();

private:
    friend class EventSystem;
    bool _interactable = true;
    bool _pressed = false;
    bool _pointerInside = false;
};

} // namespace Kestrune::Engine
