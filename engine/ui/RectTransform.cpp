/*
 * Sets up common layouts and answers where an element is now. Nothing is cached: each query
 * resolves the chain from the canvas down through UILayout with the current screen size, so it
 * sees anchor changes at once.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/UILayout.h"

namespace Kestrune::Engine {

RectTransform* RectTransform::Of(GameObject* object) {
    if (!object) return nullptr;
    if (auto* rt = object->GetComponent<RectTransform>()) return rt;
    return object->AddComponent<RectTransform>();
}

void RectTransform::Place(Vector2 anchor, Vector2 size, Vector2 position) {
    anchorMin = anchorMax = anchor;
    sizeDelta = size;
    anchoredPosition = position;
}

// The negative size delta pulls the edges in: with inset 10, a centred pivot and a parent 400
// wide, the element starts at 10 and is 380 wide.
void RectTransform::Stretch(float inset) {
    anchorMin = {0.f, 0.f};
    anchorMax = {1.f, 1.f};
    sizeDelta = {-2.f * inset, -2.f * inset};
    anchoredPosition = {};
}

Rect RectTransform::rect() const {
    if (auto node = UILayout::Resolve(gameObject(), Screen::width(), Screen::height())) return node->rect;
    // Under no canvas the parent counts as an empty rectangle, so anchors add nothing and the size
    // is just `sizeDelta`.
    return UILayout::ChildRect(this, Rect{});
}

std::optional<std::array<Vector2, 4>> RectTransform::GetScreenCorners() const {
    auto node = UILayout::Resolve(gameObject(), Screen::width(), Screen::height());
    if (!node) return std::nullopt;
    return UILayout::QuadOf(*node);
}

std::optional<Vector2> RectTransform::ScreenCenter() const {
    auto node = UILayout::Resolve(gameObject(), Screen::width(), Screen::height());
    if (!node) return std::nullopt;
    return node->toPixels.Apply(node->rect.center());
}

std::optional<Vector2> RectTransform::ScreenToLocal(Vector2 screen) const {
    auto node = UILayout::Resolve(gameObject(), Screen::width(), Screen::height());
    if (!node) return std::nullopt;
    const Affine2D& m = node->toPixels;
    // An element scaled to zero on an axis has no inverse map, so no local point exists.
    if (m.a * m.d - m.b * m.c == 0.f) return std::nullopt;
    return m.Inverse().Apply(screen);
}

Canvas* RectTransform::canvas() const { return UILayout::RootCanvasOf(gameObject()); }

} // namespace Kestrune::Engine
