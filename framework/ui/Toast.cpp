/*
 * Shows one reusable note and hides it after a countdown on unscaled time. Show finds the instance
 * that Awake registers and starts the countdown; Update runs it down and switches the note off.
 */
#include "framework/ui/Toast.h"

#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/ui/Theme.h"
#include "framework/ui/UiKit.h"

namespace Kestrune::UiKit {

using namespace Engine;

namespace {
constexpr float kSeconds = 1.2f;
}

Toast* Toast::Make(GameObject* parent) {
    const Theme& theme = Theme::Current();
    auto* toast = parent->AddComponent<Toast>();
    toast->_note = Node("Toast", parent, {0.5f, 1.f}, {560.f, 100.f}, {0.f, -200.f});
    AddImage(toast->_note, theme.toast)->raycastTarget = false;
    toast->_text = AddText(FillNode("Label", toast->_note), "", theme.toastSize, theme.text, TextAnchor::MiddleCenter,
                           theme.boldLabels);
    toast->_note->SetActive(false);
    return toast;
}

void Toast::Awake() { instance = this; }

void Toast::Show(const std::string& text) {
    Toast* toast = instance.get();
    if (!toast || !toast->_note) return;
    toast->_text->SetText(text);
    toast->_note->SetActive(true);
    // A call during a showing note restarts the full 1.2 seconds; times don't add up.
    toast->_left = kSeconds;
    Redraw();
}

void Toast::Update() {
    if (_left <= 0.f) return;
    _left -= Time::unscaledDeltaTime();
    // Reached once per showing, since the test at the top then returns early; the redraw removes
    // the note from a paused picture.
    if (_left <= 0.f) {
        _note->SetActive(false);
        Redraw();
    }
}

} // namespace Kestrune::UiKit
