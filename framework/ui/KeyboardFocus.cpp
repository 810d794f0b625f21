#include "framework/ui/KeyboardFocus.h"

#include "engine/core/GameObject.h"
#include "engine/loop/Time.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/Focusable.h"
#include "framework/ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Kestrune::UiKit {

using namespace Engine;

namespace {
int SortingOrderOf(const Focusable* f) {
    const Canvas* canvas = RectTransform::Of(f->gameObject())->canvas();
    return canvas ? canvas->sortingOrder : 0;
}

bool Reachable(const Focusable* f) {
    return f->IsAlive() && f->button && f->gameObject()->activeInHierarchy() && f->button->IsInteractable();
}
} // namespace

void KeyboardFocus::Update() {
    _time += Time::unscaledDeltaTime();
    const RenderSystem* rs = RenderSystem::Current();
    const bool covered = rs && rs->InputBlocked();

    std::vector<Focusable*> reachable;
    int top = -1000000;
    if (!covered)
        for (Focusable* f : Focusable::All())
            if (Reachable(f)) top = std::max(top, SortingOrderOf(f));
    if (!covered)
        for (Focusable* f : Focusable::All())
            if (Reachable(f) && SortingOrderOf(f) == top) reachable.push_back(f);
    std::stable_sort(reachable.begin(), reachable.end(),
                     [](const Focusable* a, const Focusable* b) { return a->order < b->order; });

    auto at = std::find(reachable.begin(), reachable.end(), _focused.get());
    if (at == reachable.end()) {
        _focused = reachable.empty() ? nullptr : reachable.front();
        at = reachable.begin();
    }
    if (!reachable.empty()) {
        const int n = static_cast<int>(reachable.size());
        int i = static_cast<int>(at - reachable.begin());
        int next = Input::GetKeyPresses(KeyCode::Tab) + Input::GetKeyPresses(KeyCode::Down) +
                   Input::GetKeyPresses(KeyCode::Right);
        int previous = Input::GetKeyPresses(KeyCode::Up) + Input::GetKeyPresses(KeyCode::Left);
        // A ring not yet shown first shows where the focus is (the screen's first
        // control) rather than jumping past it unseen.
        if (!_ringsShown && next > 0)
            --next;
        else if (!_ringsShown && previous > 0)
            --previous;
        i = ((i + next - previous) % n + n) % n;
        _focused = reachable[static_cast<std::size_t>(i)];
    }

    const bool submit = Input::GetKeyDown(KeyCode::Space) || Input::GetKeyDown(KeyCode::Return);
    // Any key shows the ring (a pause from Escape opens the panel with its ring on),
    // and the pointer hides it.
    for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k)
        if (Input::GetKeyDown(static_cast<KeyCode>(k))) _ringsShown = true;
    if (Input::GetPointerDown()) _ringsShown = false;

    // The rings first, then the press: the press may take the control away.
    for (Focusable* f : Focusable::All()) {
        if (!f->ring) continue;
        const bool on = _ringsShown && f == _focused.get();
        f->ring->SetEnabled(on);
        if (on) {
            Color c = Theme::Current().focus;
            c.a = 0.85f + 0.15f * std::sin(_time * 6.f); // a pulse that never fades the ring out
            f->ring->SetColor(c);
        }
    }
    if (submit && _focused && _focused->button) _focused->button->onClick.Invoke();
}

} // namespace Kestrune::UiKit
