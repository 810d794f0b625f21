#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

namespace Kestrune::Engine {

class Button;
class Slider;

/// Hands the pointer to the UI once per frame: presses, drags and releases for
/// buttons and sliders, and the answer to "is the pointer over the UI".
///
/// It is a behaviour so that it works inside the frame's Update phase, after the
/// host has latched the input. The render system makes one (kept across scene
/// loads) when it is created, and because behaviours update in creation order, it
/// then handles the pointer before every game behaviour of every scene. A scene may
/// add its own; only the first live one does the work.
///
/// A press goes to the topmost element under the pointer that catches it (drawing
/// order: screen canvases above world canvases, higher sort orders above lower,
/// later siblings above earlier ones), and from there to the nearest button or
/// slider on it or above it. A click fires on release over the same button. While
/// an input-blocking overlay is up the UI gets no presses.
class EventSystem : public Behaviour {
public:
    EventSystem();
    static EventSystem* current();

    void Update() override;
    /// The pointer work of this frame; runs at most once per frame.
    void Process();

    /// Whether the pointer (at its position this frame) is over a UI element that
    /// catches it, or an input-blocking overlay is up. Cached for the frame.
    bool IsPointerOverGameObject();

    /// UI elements under a screen point that catch the pointer, topmost first.
    static std::vector<GameObject*> RaycastAll(Vector2 screen);
    static GameObject* RaycastTop(Vector2 screen);

    /// The button or slider that holds the current press, if any.
    GameObject* pressedObject() const { return _pressedObject.get(); }

protected:
    void OnDestroyed() override;

private:
    long long _processedFrame = -1;
    long long _overFrame = -1;
    Vector2 _overPosition{};
    bool _over = false;
    Ref<GameObject> _pressedObject;
    Ref<Button> _button;
    Ref<Slider> _slider;
};

namespace UI {
/// Whether the pointer is over a UI element this frame (EventSystem's answer; a
/// fresh hit test when no EventSystem exists).
bool IsPointerOverUI();
} // namespace UI

} // namespace Kestrune::Engine
