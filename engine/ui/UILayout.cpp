/*
 * Computes where UI elements lie, from the canvas down. Each step takes the parent's rectangle and
 * pixel map and derives the child's with `ChildRect` and `ElementMatrix`. `Visit` does this for a
 * whole tree and `Resolve` for the path to one object; both must apply the same steps, or queries
 * would disagree with what is visited.
 */
#include "engine/ui/UILayout.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <vector>

namespace Kestrune::Engine {

// In a parent from 0 to 400, anchors 0.25 and 0.75 span 100 to 300. A `sizeDelta` of 20 with pivot
// 0.5 makes the width 220 and the left edge 90, so the extra size is shared out by the pivot.
Rect UILayout::ChildRect(const RectTransform* rt, const Rect& parent) {
    if (!rt) return parent;
    const Vector2 amin{parent.x + rt->anchorMin.x * parent.width, parent.y + rt->anchorMin.y * parent.height};
    const Vector2 amax{parent.x + rt->anchorMax.x * parent.width, parent.y + rt->anchorMax.y * parent.height};
    const Vector2 size{amax.x - amin.x + rt->sizeDelta.x, amax.y - amin.y + rt->sizeDelta.y};
    const Vector2 min{amin.x + rt->anchoredPosition.x - rt->sizeDelta.x * rt->pivot.x,
                      amin.y + rt->anchoredPosition.y - rt->sizeDelta.y * rt->pivot.y};
    return {min.x, min.y, size.x, size.y};
}

Affine2D UILayout::ElementMatrix(const Affine2D& parent, const GameObject& o, const Rect& rect, Vector2 pivot) {
    const Transform& t = o.transform;
    const Vector2 s = t.localScale.xy();
    if (s.x == 1.f && s.y == 1.f && t.localRotation == 0.f) return parent;
    const Vector2 p{rect.x + pivot.x * rect.width, rect.y + pivot.y * rect.height};
    // Read from right to left: the pivot moves to the origin, scale and rotation apply there, and
    // the translation puts it back. The pivot thus stays in place whatever the scale.
    const Affine2D aboutPivot = Affine2D::TRS(p, t.localRotation, s) * Affine2D{1.f, 0.f, 0.f, 1.f, -p.x, -p.y};
    return parent * aboutPivot;
}

namespace {
void VisitChild(GameObject* o, const UINode& parent, const std::function<bool(const UINode&)>& visit) {
    // `activeSelf` is enough here: `Visit` has checked the canvas's ancestors, and an inactive
    // parent ends the descent before its children.
    if (!o->activeSelf() || !o->IsAlive()) return;
    const RectTransform* rt = o->GetComponent<RectTransform>();
    UINode node;
    node.object = o;
    node.rect = UILayout::ChildRect(rt, parent.rect);
    node.toPixels = UILayout::ElementMatrix(parent.toPixels, *o, node.rect, rt ? rt->pivot : Vector2{0.5f, 0.5f});
    // The parent is visited before its children and siblings go in list order, so later nodes lie
    // on top.
    if (!visit(node)) return;
    // A snapshot: a visit may not change the tree, but be safe against it.
    const std::vector<GameObject*> kids = o->children();
    for (GameObject* k : kids) VisitChild(k, node, visit);
}
} // namespace

void UILayout::Visit(const Canvas& canvas, const Affine2D& canvasToPixels,
                     const std::function<bool(const UINode&)>& visit) {
    GameObject* root = canvas.gameObject();
    if (!root || !root->activeInHierarchy()) return;
    // The canvas's own transform is not applied here; its placement has to be in `canvasToPixels`
    // already.
    UINode node{root, canvas.rootRect(), canvasToPixels};
    if (!visit(node)) return;
    const std::vector<GameObject*> kids = root->children();
    for (GameObject* k : kids) VisitChild(k, node, visit);
}

Canvas* UILayout::RootCanvasOf(const GameObject* object) {
    Canvas* found = nullptr;
    // Goes on to the top instead of stopping at the first hit, so the outermost enabled canvas
    // wins and nested ones are laid out as plain elements.
    for (const GameObject* o = object; o; o = o->parent())
        if (Canvas* c = o->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) found = c;
    return found;
}

std::optional<UINode> UILayout::Resolve(const GameObject* object, int width, int height) {
    Canvas* canvas = RootCanvasOf(object);
    // A null object finds no canvas, so the test ends before `object` is used.
    if (!canvas || !object->activeInHierarchy()) return std::nullopt;
    if (canvas->renderMode == CanvasRenderMode::WorldSpace && !Camera::main()) return std::nullopt;
    std::vector<const GameObject*> chain;
    // Collected from the element upwards and walked in reverse below, since a rectangle needs its
    // parent's first. For the canvas object itself the chain is empty and the root node is
    // returned.
    for (const GameObject* o = object; o && o != canvas->gameObject(); o = o->parent()) chain.push_back(o);
    UINode node{canvas->gameObject(), canvas->rootRect(), canvas->CanvasToScreen(width, height)};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const GameObject* o = *it;
        const RectTransform* rt = o->GetComponent<RectTransform>();
        UINode next;
        next.object = const_cast<GameObject*>(o);
        next.rect = ChildRect(rt, node.rect);
        next.toPixels = ElementMatrix(node.toPixels, *o, next.rect, rt ? rt->pivot : Vector2{0.5f, 0.5f});
        node = next;
    }
    return node;
}

// Scales of 4 and 1 give √4 = 2, one value for both axes. The absolute value covers mirrored maps,
// whose determinant is negative.
float UILayout::PixelScale(const Affine2D& m) { return std::sqrt(std::fabs(m.a * m.d - m.b * m.c)); }

Quad UILayout::QuadOf(const UINode& n) {
    const Rect& r = n.rect;
    const Affine2D& m = n.toPixels;
    return {m.Apply({r.x, r.y}), m.Apply({r.x, r.y + r.height}), m.Apply({r.x + r.width, r.y + r.height}),
            m.Apply({r.x + r.width, r.y})};
}

bool UILayout::Contains(const UINode& n, Vector2 screen) {
    const Affine2D& m = n.toPixels;
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12f) return false; // scaled to nothing
    // Testing in the element's own space keeps the check a plain range test even when it is
    // rotated. Points on the edges count as inside.
    const Vector2 local = m.Inverse().Apply(screen);
    const Rect& r = n.rect;
    return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

} // namespace Kestrune::Engine
