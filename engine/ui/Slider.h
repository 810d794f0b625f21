#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/UIEvent.h"

namespace Kestrune::Engine {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

/// A value between a minimum and a maximum, shown by a fill (its anchors span from
/// the start to the value) and a handle (its anchor sits at the value), both given
/// as RectTransforms inside the slider. Pressing on the slider moves the value to
/// the pointer and dragging follows it; a press on the handle keeps the offset to
/// the handle's centre. The value is taken along the handle's parent rectangle (else
/// the fill's parent, else the slider's own).
///
/// `onValueChanged` hears every change of the value, whether it comes from the
/// pointer or from code (`SetValue`); setting the value it already has notifies
/// nobody. A slider that is not interactable or not enabled ignores the pointer
/// but still shows and takes values set by code.
class Slider : public Behaviour {
public:
    UIEvent<float> onValueChanged;

    float value() const { return _value; }
    /// Clamps to [min, max] (and rounds for whole numbers); notifies on a change.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    float minValue() const { return _min; }
    float maxValue() const { return _max; }
    /// Changing the range clamps the value into it (notifying when it moves).
    void SetMinValue(float min);
    void SetMaxValue(float max);
    bool wholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool whole);

    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    bool interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    /// Whether the pointer reaches it now: alive, active, enabled and interactable.
    bool IsInteractable() const { return _interactable && isActiveAndEnabled(); }

    /// Moves the fill's and the handle's anchors to the value along the direction
    /// (the other axis is left as the scene set it). The UI calls it before drawing.
    void UpdateVisuals();
    bool isDragging() const { return _dragging; }

private:
    friend class EventSystem;
    void Set(float value, bool notify);
    float ClampValue(float v) const;
    bool horizontal() const {
        return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    }
    bool reversed() const {
        return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    }
    /// Pointer handling (EventSystem): a press at `screen`, `onHandle` when the press
    /// hit the handle; then drags.
    void BeginDrag(Vector2 screen, bool onHandle);
    void Drag(Vector2 screen);
    void EndDrag() { _dragging = false; }
    RectTransform* dragArea() const;

    float _value = 0.f;
    float _min = 0.f;
    float _max = 1.f;
    bool _wholeNumbers = false;
    bool _interactable = true;
    bool _dragging = false;
    Vector2 _offset{};
};

} // namespace Kestrune::Engine
