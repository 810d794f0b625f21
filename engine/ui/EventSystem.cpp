/*
 * Turns pointer input into button clicks and slider drags, and answers whether the pointer is over
 * the UI. Of the event systems listed per host, only the current one processes input in Update. A
 * press finds a control by raycast and remembers it, holding updates it, and a release lets it go
 * and may fire the click. Raycasts use the same layout walk as drawing, so what is drawn on top is
 * hit first.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/loop/Time.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawRegistry.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UILayout.h"

#include <algorithm>

namespace Kestrune::Engine {

namespace {
struct AllList {
    std::vector<Ref<EventSystem>> list;
};
constinit ContextLocal<AllList> gAll; // per host: components of its world
std::vector<Ref<EventSystem>>& All() { return gAll.Get().list; }

bool InputBlocked() {
    RenderSystem* rs = RenderSystem::Current();
    return rs && rs->InputBlocked();
}

bool CatchesPointer(const GameObject* o) {
    for (auto& c : o->components()) {
        if (!c->IsAlive()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget && g->graphicActive()) return true;
    }
    return false;
}

/// The nearest enabled button or slider on the object or above it.
struct Control {
    Button* button = nullptr;
    Slider* slider = nullptr;
    GameObject* object = nullptr;
};
// Climbs from the hit object, so a press on a button's label finds the button. A switched-off
// control is passed over, but one that is merely not interactable is still returned and hides the
// controls above it. A null hit gives an empty Control.
Control ControlOf(GameObject* hit) {
    for (GameObject* o = hit; o; o = o->parent()) {
        if (auto* b = o->GetComponent<Button>(); b && b->isActiveAndEnabled()) return {b, nullptr, o};
        if (auto* s = o->GetComponent<Slider>(); s && s->isActiveAndEnabled()) return {nullptr, s, o};
    }
    return {};
}

// An object counts as being under itself.
bool IsUnder(const GameObject* o, const GameObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}
} // namespace

EventSystem::EventSystem() { All().push_back(Ref<EventSystem>(this)); }

EventSystem* EventSystem::current() {
    auto& all = All();
    // Drops references whose object is gone before they are read below. The list keeps
    // construction order, so the oldest active event system wins.
    std::erase_if(all, [](const Ref<EventSystem>& e) { return !e; });
    if (all.empty()) return nullptr;
    for (auto& e : all)
        if (e->isActiveAndEnabled()) return e.get();
    return nullptr;
}

void EventSystem::OnDestroyed() {
    std::erase_if(All(), [this](const Ref<EventSystem>& e) { return !e || e.get() == this; });
}

std::vector<GameObject*> EventSystem::RaycastAll(Vector2 screen) {
    const int w = Screen::width(), h = Screen::height();
    std::vector<GameObject*> hits; // in drawing order, reversed at the end
    auto collect = [&](const Canvas& canvas) {
        UILayout::Visit(canvas, canvas.CanvasToScreen(w, h), [&](const UINode& node) {
            if (CatchesPointer(node.object) && UILayout::Contains(node, screen)) hits.push_back(node.object);
            return true;
        });
    };
    // World canvases draw under the screen canvases.
    if (Camera::main())
        for (WorldDrawable* d : DrawRegistry::World())
            if (auto* c = dynamic_cast<Canvas*>(d);
                c && c->renderMode == CanvasRenderMode::WorldSpace && c->isRootCanvas())
                collect(*c);
    for (ScreenDrawable* d : DrawRegistry::Screen())
        if (auto* c = dynamic_cast<Canvas*>(d);
            c && c->renderMode == CanvasRenderMode::ScreenSpaceOverlay && c->isRootCanvas())
            collect(*c);
    // Parents are collected before their children, so panel, button, label becomes label, button,
    // panel, with the topmost first.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

GameObject* EventSystem::RaycastTop(Vector2 screen) {
    auto hits = RaycastAll(screen);
    return hits.empty() ? nullptr : hits.front();
}

bool EventSystem::IsPointerOverGameObject() {
    const long long frame = Time::frameCount();
    const Vector2 pos = Input::pointerPosition();
    // Repeated questions in one frame at the same position reuse the answer and skip the layout
    // walk, so UI changes made in between show up only in the next frame or after the pointer
    // moves.
    if (_overFrame == frame && _overPosition == pos) return _over;
    _overFrame = frame;
    _overPosition = pos;
    _over = InputBlocked() || RaycastTop(pos) != nullptr;
    return _over;
}

void EventSystem::Update() {
    if (current() != this) return;
    Process();
}

void EventSystem::Process() {
    const long long frame = Time::frameCount();
    // Handles each frame's input once, however often this is called; a second run would repeat the
    // press or the click.
    if (_processedFrame == frame) return;
    _processedFrame = frame;
    const bool blocked = InputBlocked();
    const Vector2 pos = Input::pointerPosition();

    if (Input::GetPointerDown()) {
        // A new press first lets go of whatever an earlier one still holds, even when input is
        // blocked.
        if (Button* b = _button.get()) b->_pressed = false;
        if (Slider* s = _slider.get()) s->EndDrag();
        _button = nullptr;
        _slider = nullptr;
        _pressedObject = nullptr;
        if (!blocked) {
            GameObject* hit = RaycastTop(pos);
            Control c = ControlOf(hit);
            _pressedObject = c.object;
            if (c.button) {
                _button = c.button;
                // Set even on a button that is not interactable; the click is refused at release.
                c.button->_pressed = true;
                c.button->_pointerInside = true;
            } else if (c.slider && c.slider->IsInteractable()) {
                _slider = c.slider;
                RectTransform* handle = c.slider->handleRect.get();
                // The second argument is true when the hit is the handle or something below it,
                // and false for a slider without a handle.
                c.slider->BeginDrag(pos, handle && IsUnder(hit, handle->gameObject()));
            }
        }
    } else if (Input::GetPointerHeld()) {
        if (Slider* s = _slider.get()) s->Drag(pos);
        // Sliding off clears only the inside flag, so sliding back shows the button pressed again.
        if (Button* b = _button.get()) b->_pointerInside = !blocked && ControlOf(RaycastTop(pos)).button == b;
    }

    // Not an else branch: a press and release reported in the same frame still make a click.
    if (Input::GetPointerUp()) {
        Button* b = _button.get();
        if (Slider* s = _slider.get()) s->EndDrag();
        // Everything held is cleared before onClick runs, so a callback finds no press in
        // progress, and b is not read after that call.
        _button = nullptr;
        _slider = nullptr;
        _pressedObject = nullptr;
        if (b) {
            b->_pressed = false;
            b->_pointerInside = false;
            // A click is a release over the same button that took the press.
            if (!blocked && b->IsInteractable() && ControlOf(RaycastTop(pos)).button == b) b->onClick.Invoke();
        }
    }
}

namespace UI {
bool IsPointerOverUI() {
    if (EventSystem* es = EventSystem::current()) return es->IsPointerOverGameObject();
    // Without an active event system the same test runs, but uncached.
    return InputBlocked() || EventSystem::RaycastTop(Input::pointerPosition()) != nullptr;
}
} // namespace UI

} // namespace Kestrune::Engine
