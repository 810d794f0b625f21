/*
 * Builds the object that outlives scene loads, then runs the two behaviours defined here.
 * ScreenFade keeps a target and a speed that the static calls set, and its Update walks the alpha
 * there, with Show turning each value into colours and visibility. KeyboardFocus works out afresh
 * every frame which controls can be reached, moves its focus among them, draws the rings and last
 * of all presses. Both use unscaled time, so they go on while the game is paused.
 */
#include "game/Shell.h"

#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Palette.h"
#include "game/PauseMenu.h"
#include "game/UiKit.h"

#include <algorithm>
#include <cmath>

namespace Kestrune::Game {

using namespace Engine;
using namespace UiKit;

// The canvases stack by sorting order: the veil at 45 covers the shop's 30, and the pause panel at
// 50 stays above the veil.
GameObject* BuildShell(bool showKeys) {
    GameObject* shell = CreateGameObject("Shell");
    shell->DontDestroyOnLoad();

    GameObject* fadeCanvas = CreateGameObject("FadeCanvas", shell);
    fadeCanvas->AddComponent<Canvas>()->sortingOrder = 45;
    GameObject* veilObject = FillNode("Veil", fadeCanvas);
    auto* fade = fadeCanvas->AddComponent<ScreenFade>();
    fade->veil = AddImage(veilObject, Palette::Background, nullptr);
    // The veil only shows: a press goes through it, as it would without the fade.
    fade->veil->raycastTarget = false;
    fade->label = AddText(Node("Label", veilObject, {0.5f, 0.5f}, {900.f, 120.f}, {0.f, -150.f}), "", 64, Palette::Text,
                          TextAnchor::MiddleCenter, true);
    fade->spinner = Spinner::Make(veilObject, {0.f, 60.f}, 70.f, 10, Palette::Buff);

    GameObject* pauseCanvas = CreateGameObject("PauseCanvas", shell);
    pauseCanvas->AddComponent<Canvas>()->sortingOrder = 50;
    pauseCanvas->AddComponent<PauseMenu>()->Build(showKeys);

    shell->AddComponent<KeyboardFocus>();
    return shell;
}

// ---- ScreenFade ----

void ScreenFade::Awake() { instance = this; }

void ScreenFade::Start() { Show(_alpha); } // the veil and its parts exist by now

void ScreenFade::Out(float seconds, const std::string& text) {
    ScreenFade* fade = instance.get();
    if (!fade) return;
    fade->_target = 1.f;
    // The speed is for the whole way from 0 to 1, so a fade that starts partway ends sooner: Out
    // over 0.5 seconds gives a speed of 2, and from 0.6 it is dark after 0.2 seconds. The floor of
    // 0.01 keeps a zero from dividing.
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
    // Clamped to land exactly on the target, which the equality test above relies on to stop the
    // updates and their redraw requests.
    _alpha = _target > _alpha ? std::min(_target, _alpha + step) : std::max(_target, _alpha - step);
    Show(_alpha);
}

void ScreenFade::Show(float alpha) {
    _alpha = alpha;
    if (RenderSystem* rs = RenderSystem::Current()) rs->RequestRedraw(); // also over a paused game
    GameObject* veilObject = veil ? veil->gameObject() : nullptr;
    if (!veilObject) return;
    veilObject->SetActive(alpha > 0.f);
    Color c = Palette::Background;
    c.a = alpha;
    veil->SetColor(c);
    if (label) {
        Color t = Palette::Text;
        // An alpha of 0.85 gives a label at half strength; up to 0.7 it is clear.
        t.a = std::clamp((alpha - 0.7f) / 0.3f, 0.f, 1.f); // only once what is below has gone
        label->SetColor(t);
    }
    if (spinner) spinner->gameObject()->SetActive(alpha > 0.6f);
}

// ---- KeyboardFocus ----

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
    // Two passes: the first finds the highest canvas order with a reachable control, the second
    // keeps only the controls of that order, so those under an open panel get no focus.
    int top = -1000000;
    if (!covered)
        for (Focusable* f : Focusable::All())
            if (Reachable(f)) top = std::max(top, SortingOrderOf(f));
    if (!covered)
        for (Focusable* f : Focusable::All())
            if (Reachable(f) && SortingOrderOf(f) == top) reachable.push_back(f);
    std::stable_sort(reachable.begin(), reachable.end(),
                     [](const Focusable* a, const Focusable* b) { return a->order < b->order; });

    // When the focused control is no longer reachable, the focus falls to the first one, or to
    // none when the list is empty; that also leaves submit with nothing to press.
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
        // Wraps both ways: with three controls, one step back from 0 is -1, and adding n before
        // the second modulo gives 2.
        i = ((i + next - previous) % n + n) % n;
        _focused = reachable[static_cast<std::size_t>(i)];
    }

    const bool submit = Input::GetKeyDown(KeyCode::Space) || Input::GetKeyDown(KeyCode::Return);
    // Any key shows the ring (a pause from Escape opens the panel with its ring on),
    // and the pointer hides it.
    for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k)
        if (Input::GetKeyDown(static_cast<KeyCode>(k))) _ringsShown = true;
    // The shown flag changes only after the move above, so the key that first shows the ring was
    // still judged as hidden; a pointer press in the same frame wins.
    if (Input::GetPointerDown()) _ringsShown = false;

    // The rings first, then the press: the press may take the control away.
    for (Focusable* f : Focusable::All()) {
        if (!f->ring) continue;
        const bool on = _ringsShown && f == _focused.get();
        f->ring->SetEnabled(on);
        if (on) {
            Color c = Palette::Focus;
            c.a = 0.85f + 0.15f * std::sin(_time * 6.f); // a pulse that never fades the ring out
            f->ring->SetColor(c);
        }
    }
    if (submit && _focused && _focused->button) _focused->button->onClick.Invoke();
}

} // namespace Kestrune::Game
