/*
 * Tints the target graphic by state, testing disabled before pressed, and does nothing without an
 * object or a Graphic on it.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace Kestrune::Engine {

void Button::RefreshTint() {
    GameObject* target = targetGraphic ? targetGraphic.get() : gameObject();
    if (!target) return;
    Graphic* g = target->GetComponent<Graphic>();
    if (!g) return;
    g->SetTransitionTint(!IsInteractable() ? disabledColor : isPressed() ? pressedColor : normalColor);
}

} // namespace Kestrune::Engine
