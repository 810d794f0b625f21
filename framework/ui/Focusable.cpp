/*
 * Keeps a per-host list of the focusable controls and builds the ring that marks one. Awake enters
 * a control in the list, and All clears out dead references before handing the rest on as raw
 * pointers.
 */
#include "framework/ui/Focusable.h"

#include "engine/core/World.h"
#include "engine/platform/HostContext.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/Theme.h"
#include "framework/ui/UiKit.h"

#include <algorithm>

namespace Kestrune::UiKit {

using namespace Engine;

namespace {
// Refs: a host may go with its objects without destroying them one by one.
// Per host: the controls are objects of its world.
struct FocusableList {
    std::vector<Ref<Focusable>> all;
};
constinit ContextLocal<FocusableList> gFocusables;
std::vector<Ref<Focusable>>& Registry() { return gFocusables.Get().all; }
} // namespace

// Order, button and ring are set only after AddComponent returns, so Awake must not rely on them.
Focusable* Focusable::Add(Button* button, int order) {
    const Theme& theme = Theme::Current();
    GameObject* b = button->gameObject();
    GameObject* ringObject = FillNode("FocusRing", b);
    RectTransform::Of(ringObject)->Stretch(-14.f);
    auto* focus = b->AddComponent<Focusable>();
    focus->order = order;
    focus->button = button;
    focus->ring = AddImage(ringObject, theme.focus, theme.focusRingSprite.c_str());
    // The ring is drawn over the button, so it must not take presses meant for it.
    focus->ring->raycastTarget = false;
    focus->ring->SetEnabled(false);
    return focus;
}

void Focusable::Awake() { Registry().push_back(Ref<Focusable>(this)); }

// The pointers own nothing: ask again after anything that may destroy a control.
std::vector<Focusable*> Focusable::All() {
    auto& all = Registry();
    std::erase_if(all, [](const Ref<Focusable>& f) { return !f; });
    std::vector<Focusable*> out;
    out.reserve(all.size());
    for (const auto& f : all) out.push_back(f.get());
    return out;
}

} // namespace Kestrune::UiKit
