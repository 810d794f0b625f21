#pragma once
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/Rect.h"

#include <array>
#include <optional>

namespace Kestrune::Engine {

class Canvas;

/// The layout of a UI element inside its parent UI element (or its canvas), in the
/// canvas's reference pixels (1080 × 1920 for screen canvases), y up:
///
/// - the anchors are fractions of the parent's rectangle (min corner, max corner;
///   equal for a single anchor point);
/// - `sizeDelta` is the size beyond the anchors' span (the plain size for a single
///   anchor point);
/// - `anchoredPosition` moves the pivot away from the anchor reference point;
/// - `pivot` is the fraction of the element's own rectangle that it is placed,
///   scaled and rotated about.
///
/// The object's Transform still holds the hierarchy; of its values the local scale
/// and z rotation apply (about the pivot), its position does not. An object under a
/// canvas without a RectTransform fills its parent's rectangle.
class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100.f, 100.f};
    Vector2 pivot{0.5f, 0.5f};

    /// The RectTransform of `object`, added when it has none.
    static RectTransform* Of(GameObject* object);

    /// One anchor point at `anchor`, `size` wide and high, pivot offset `position`.
    void Place(Vector2 anchor, Vector2 size, Vector2 position = {});
    /// Fills the parent, `inset` reference pixels in from every edge.
    void Stretch(float inset = 0.f);

    /// The element's rectangle in its parent's space, from the current layout.
    Rect rect() const;
    /// Corners on the screen in pixels (origin top left): bottom-left, top-left,
    /// top-right, bottom-right. Empty when the element is under no canvas.
    std::optional<std::array<Vector2, 4>> GetScreenCorners() const;
    /// The centre of the element on the screen (for scripted input in tests).
    std::optional<Vector2> ScreenCenter() const;
    /// A screen point in the element's own space (the space `rect()` lives in).
    std::optional<Vector2> ScreenToLocal(Vector2 screen) const;

    /// The canvas this element is laid out in.
    Canvas* canvas() const;
};

} // namespace Kestrune::Engine
