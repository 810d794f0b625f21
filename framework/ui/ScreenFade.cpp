/*
 * Fades the screen by moving one opacity value towards a target. Out and In only set the target
 * and speed on the instance that Awake registers, and do nothing without one; Update steps the
 * value on unscaled time, and Show applies it to the veil, word and spinner. The component sits on
 * the veil's parent, so it keeps updating while the veil is inactive.
 */
#include "framework/ui/ScreenFade.h"

#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/ui/Spinner.h"
#include "framework/ui/Theme.h"
#include "framework/ui/UiKit.h"

#include <algorithm>

namespace Kestrune::UiKit {

using namespace Engine;

ScreenFade* ScreenFade::Make(GameObject* parent) {
    const Theme& theme = Theme::Current();
    GameObject* veilObject = FillNode("Veil", parent);
    auto* fade = parent->AddComponent<ScreenFade>();
    fade->veil = AddImage(veilObject, theme.veil, nullptr);
    // The veil only shows: a press goes through it, as it would without the fade.
    fade->veil->raycastTarget = false;
    fade->label = AddText(Node("Label", veilObject, {0.5f, 0.5f}, {900.f, 120.f}, {0.f, -150.f}), "", theme.fadeSize,
                          theme.text, TextAnchor::MiddleCenter, theme.boldLabels);
    fade->spinner = Spinner::Make(veilObject, {0.f, 60.f}, 70.f, 10, theme.accent);
    return fade;
}

void ScreenFade::Awake() { instance = this; }

void ScreenFade::Start() { Show(_alpha); } // the veil and its parts exist by now

void ScreenFade::Out(float seconds, const std::string& text) {
    ScreenFade* fade = instance.get();
    if (!fade) return;
    fade->_target = 1.f;
    // Opacity per second for the full range: 0.5 s gives 2, so a veil already at 0.5 is dark after
    // 0.25 s. The floor keeps zero or negative seconds from dividing by zero or reversing the
    // fade.
    fade->_speed = 1.f / std::max(seconds, 0.01f);
    if (fade->label) fade->label->SetText(text);
}

void ScreenFade::In(float seconds) {
    ScreenFade* fade = instance.get();
    if (!fade) return;
    fade->_target = 0.f;
    fade->_speed = 1.f / std::max(seconds, 0.01f);
}

float ScreenFade::Alpha() { return instance ? instance.get()->_alpha : 0.f; }

void ScreenFade::Update() {
    if (_alpha == _target) return;
    const float step = _speed * Time::unscaledDeltaTime();
    // The clamp lands exactly on the target, which the equality test above needs to stop the work.
    _alpha = _target > _alpha ? std::min(_target, _alpha + step) : std::max(_target, _alpha - step);
    Show(_alpha);
}

void ScreenFade::Show(float alpha) {
    _alpha = alpha;
    Redraw(); // also over a paused game
    GameObject* veilObject = veil ? veil->gameObject() : nullptr;
    if (!veilObject) return;
    veilObject->SetActive(alpha > 0.f);
    const Theme& theme = Theme::Current();
    Color c = theme.veil;
    c.a = alpha;
    veil->SetColor(c);
    if (label) {
        Color t = theme.text;
        // Opacity 0.85 gives the word about 0.5; up to 0.7 it stays invisible.
        t.a = std::clamp((alpha - 0.7f) / 0.3f, 0.f, 1.f); // only once what is below has gone
        label->SetColor(t);
    }
    if (spinner) spinner->gameObject()->SetActive(alpha > 0.6f);
}

} // namespace Kestrune::UiKit
