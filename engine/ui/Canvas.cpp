/*
 * Maps canvas space to pixels and draws a canvas's elements through that mapping. An activated
 * canvas registers for both the world and the screen pass, and each draw method returns at once
 * unless the render mode fits and the canvas is a root, so changing the mode needs no new
 * registration. Both passes end in the same tree walk and differ only in the matrix they hand it.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UILayout.h"

#include <algorithm>

namespace Kestrune::Engine {

namespace {
void DrawTree(const Canvas& canvas, Renderer& r, const Affine2D& toPixels) {
    UILayout::Visit(canvas, toPixels, [&](const UINode& node) {
        GameObject* o = node.object;
        // Controls put their state into the layout and tints before anything of
        // theirs is drawn (their children come after them).
        if (auto* s = o->GetComponent<Slider>()) s->UpdateVisuals();
        // A button that is switched off keeps its last tint, so disabledColor is applied here only
        // when interactable is false.
        if (auto* b = o->GetComponent<Button>(); b && b->isActiveAndEnabled()) b->RefreshTint();
        const float pixelScale = UILayout::PixelScale(node.toPixels);
        for (auto& c : o->components()) {
            if (!c->IsAlive()) continue;
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->graphicActive())
                g->DrawUI(UIDrawContext{r, node.rect, node.toPixels, pixelScale});
        }
        return true;
    });
}
} // namespace

void Canvas::OnActivated() {
    DrawRegistry::AddWorld(this, this);
    DrawRegistry::AddScreen(this, this);
}

void Canvas::OnDeactivated() { DrawRegistry::Remove(this); }

Rect Canvas::rootRect() const {
    if (renderMode == CanvasRenderMode::ScreenSpaceOverlay)
        return {0.f, 0.f, referenceResolution.x, referenceResolution.y};
    // Places the rectangle so that its pivot lies on the canvas's origin: a size of 200 × 100 with
    // pivot (0.5, 0.5) gives x -100, y -50.
    if (const auto* rt = gameObject()->GetComponent<RectTransform>())
        return {-rt->pivot.x * rt->sizeDelta.x, -rt->pivot.y * rt->sizeDelta.y, rt->sizeDelta.x, rt->sizeDelta.y};
    return {-referenceResolution.x * 0.5f, -referenceResolution.y * 0.5f, referenceResolution.x, referenceResolution.y};
}

float Canvas::ScaleFactor(int width, int height) const {
    // An empty reference resolution gives scale 1 instead of a division by zero.
    if (referenceResolution.x <= 0.f || referenceResolution.y <= 0.f) return 1.f;
    return std::min(static_cast<float>(width) / referenceResolution.x,
                    static_cast<float>(height) / referenceResolution.y);
}

Affine2D Canvas::CanvasToScreen(int width, int height) const {
    if (renderMode == CanvasRenderMode::WorldSpace) {
        Camera* cam = Camera::main();
        // The matrix on the right applies first: canvas to world, then world to pixels.
        const Affine2D world = transform().WorldMatrix();
        return cam ? cam->WorldToPixelMatrix(width, height) * world : world;
    }
    // Largest scale that fits, centred: bars where the screen's aspect differs.
    const float s = ScaleFactor(width, height);
    const float ox = (static_cast<float>(width) - referenceResolution.x * s) * 0.5f;
    const float oy = (static_cast<float>(height) - referenceResolution.y * s) * 0.5f;
    // The negative y scale turns y-up canvas space into y-down pixels. With the default reference
    // on a 1080 × 2400 screen, s is 1 and oy 240, so canvas y 0 lands at pixel 2160 and y 1920 at
    // pixel 240.
    return Affine2D{s, 0.f, 0.f, -s, ox, static_cast<float>(height) - oy};
}

bool Canvas::isRootCanvas() const { return UILayout::RootCanvasOf(gameObject()) == this; }

Vector2 Canvas::ScreenToReference(Vector2 screen, Vector2 referenceResolution) {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const float s = std::min(w / referenceResolution.x, h / referenceResolution.y);
    const float ox = (w - referenceResolution.x * s) * 0.5f, oy = (h - referenceResolution.y * s) * 0.5f;
    // Exact inverse of ReferenceToScreen, so the two must change together: take off the bar, then
    // divide by the scale.
    return {(screen.x - ox) / s, (h - oy - screen.y) / s};
}

Vector2 Canvas::ReferenceToScreen(Vector2 reference, Vector2 referenceResolution) {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const float s = std::min(w / referenceResolution.x, h / referenceResolution.y);
    const float ox = (w - referenceResolution.x * s) * 0.5f, oy = (h - referenceResolution.y * s) * 0.5f;
    return {ox + reference.x * s, h - oy - reference.y * s};
}

void Canvas::DrawWorld(Renderer& r, const Affine2D& worldToPixels) {
    if (renderMode != CanvasRenderMode::WorldSpace || !isRootCanvas()) return;
    DrawTree(*this, r, worldToPixels * transform().WorldMatrix());
}

void Canvas::DrawScreen(Renderer& r) {
    if (renderMode != CanvasRenderMode::ScreenSpaceOverlay || !isRootCanvas()) return;
    // Fits the canvas to the size of the renderer's target, not to Screen's.
    DrawTree(*this, r, CanvasToScreen(r.targetWidth(), r.targetHeight()));
}

} // namespace Kestrune::Engine
