/*
 * Keeps a value in its range, mirrors it in the anchors of fill and handle, and turns pointer
 * positions into values. Changes from code and from dragging both end in `Set`, which clamps,
 * stores, updates the visuals and then notifies. A drag runs from `BeginDrag` through `Drag` to
 * `EndDrag`, with the grab offset kept in between.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Kestrune::Engine {

float Slider::ClampValue(float v) const {
    // Rounded first, then clamped: the value never leaves the range.
    if (_wholeNumbers) v = std::round(v);
    // std::clamp needs ordered bounds, and the minimum may be set above the maximum.
    return std::clamp(v, std::min(_min, _max), std::max(_min, _max));
}

void Slider::Set(float v, bool notify) {
    v = ClampValue(v);
    if (v == _value) return;
    _value = v;
    UpdateVisuals();
    // Last, so a listener that reads the slider sees the new value and anchors.
    if (notify) onValueChanged.Invoke(_value);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
    if (_max == _min) return 0.f;
    return std::clamp((_value - _min) / (_max - _min), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float t) { SetValue(_min + (_max - _min) * std::clamp(t, 0.f, 1.f)); }

void Slider::SetMinValue(float min) {
    _min = min;
    Set(_value, true);
    // `Set` returns early when the value stays, yet its fraction moves: value 5 in 0 to 10 sits at
    // 0.5, but in 2 to 10 at 0.375.
    UpdateVisuals();
}

void Slider::SetMaxValue(float max) {
    _max = max;
    Set(_value, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
    _wholeNumbers = whole;
    Set(_value, true);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    // Anchors count from the left or bottom. At t = 0.3 a reversed slider has its handle at 0.7
    // and its fill from 0.7 to 1.
    const float at = reversed() ? 1.f - t : t;
    auto axis = [this](Vector2& v) -> float& { return horizontal() ? v.x : v.y; };
    if (RectTransform* fill = fillRect.get()) {
        axis(fill->anchorMin) = reversed() ? at : 0.f;
        axis(fill->anchorMax) = reversed() ? 1.f : at;
    }
    if (RectTransform* handle = handleRect.get()) {
        axis(handle->anchorMin) = at;
        axis(handle->anchorMax) = at;
    }
}

RectTransform* Slider::dragArea() const {
    for (RectTransform* part : {handleRect.get(), fillRect.get()})
        if (part && part->gameObject()->parent())
            if (auto* area = part->gameObject()->parent()->GetComponent<RectTransform>()) return area;
    return gameObject()->GetComponent<RectTransform>();
}

void Slider::BeginDrag(Vector2 screen, bool onHandle) {
    _dragging = true;
    _offset = {};
    RectTransform* area = dragArea();
    RectTransform* handle = handleRect.get();
    if (onHandle && area && handle) {
        // Grabbing the handle keeps it under the finger where it was grabbed.
        auto centre = handle->ScreenCenter();
        auto local = area->ScreenToLocal(screen);
        auto handleLocal = centre ? area->ScreenToLocal(*centre) : std::nullopt;
        if (local && handleLocal) _offset = *local - *handleLocal;
    }
    // Needs `_dragging` and `_offset` set above; it makes the press itself count as the first drag
    // step.
    Drag(screen);
}

void Slider::Drag(Vector2 screen) {
    if (!_dragging || !IsInteractable()) return;
    RectTransform* area = dragArea();
    if (!area) return;
    auto local = area->ScreenToLocal(screen);
    if (!local) return;
    const Rect r = area->rect();
    const Vector2 p = *local - _offset;
    // With r.x = -100 and width 200, p.x = 50 gives 0.75, or 0.25 when reversed. Points beyond the
    // ends are clamped by `SetNormalizedValue`.
    float t =
        horizontal() ? (r.width > 0.f ? (p.x - r.x) / r.width : 0.f) : (r.height > 0.f ? (p.y - r.y) / r.height : 0.f);
    if (reversed()) t = 1.f - t;
    SetNormalizedValue(t);
}

} // namespace Kestrune::Engine
