#pragma once
#include "engine/core/Transform.h"
#include "engine/render/Rect.h"
#include "engine/render/Renderer.h"

#include <functional>
#include <optional>

namespace Kestrune::Engine {

class Canvas;
class GameObject;
class RectTransform;

/// One UI element as laid out now: its rectangle in its parent's space and the map
/// from that space to screen (target) pixels, with the element's own scale and
/// rotation about its pivot already in it. Its children lay out inside `rect` and
/// map through the same `toPixels`.
struct UINode {
    GameObject* object = nullptr;
    Rect rect;
    Affine2D toPixels;
};

/// The layout rules shared by drawing, hit testing and the RectTransform queries.
class UILayout {
public:
    /// The rectangle of an element inside its parent's rectangle (null: it fills it).
    static Rect ChildRect(const RectTransform* rt, const Rect& parent);
    /// The element's scale and rotation about its pivot, on top of the parent's map.
    static Affine2D ElementMatrix(const Affine2D& parentToPixels, const GameObject& object, const Rect& rect,
                                  Vector2 pivot);
    /// Visits the canvas and every active object below it in drawing order; `visit`
    /// returns false to skip an object's children.
    static void Visit(const Canvas& canvas, const Affine2D& canvasToPixels,
                      const std::function<bool(const UINode&)>& visit);
    /// The outermost canvas above (or on) `object`, active and enabled; null if none.
    static Canvas* RootCanvasOf(const GameObject* object);
    /// The node of one element on a screen of `width` × `height`; none when it is
    /// under no canvas (or under a world canvas with no camera).
    static std::optional<UINode> Resolve(const GameObject* object, int width, int height);
    /// Pixels per unit of a map (the square root of its area scale).
    static float PixelScale(const Affine2D& m);
    static Quad QuadOf(const UINode& node);
    /// Whether a screen point lies on the element.
    static bool Contains(const UINode& node, Vector2 screen);
};

} // namespace Kestrune::Engine
