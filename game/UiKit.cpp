/*
 * Puts the game's look on the engine's UI builders and adds a few ready-made parts. Sprites are
 * requested from GameArt before the engine uses them by name; buttons come with a label, a click
 * sound and, if asked for, a focus ring. Spinner makes a ring of dots and then recolours them to
 * seem to turn. Focusable enters itself in a list kept per host as it wakes, and All reads that
 * list.
 */
#include "game/UiKit.h"

#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/platform/HostContext.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/GameArt.h"
#include "game/GameAudio.h"
#include "game/Palette.h"

#include <algorithm>
#include <cmath>

namespace Kestrune::Game {

using namespace Engine;

namespace UiKit {

// The engine's builders, with the game's sprites made on first use and its focus
// ring sliced like the rounded panel.
GameObject* Node(const char* name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 pos) {
    return Engine::Ui::Node(name, parent, anchor, size, pos);
}

GameObject* FillNode(const char* name, GameObject* parent) { return Engine::Ui::FillNode(name, parent); }

Image* AddImage(GameObject* o, Color color, const char* sprite) {
    if (sprite) GameArt::Sprite(sprite);
    Image* img = Engine::Ui::AddImage(o, color, sprite);
    // Compared as text, since two equal names need not be the same pointer.
    if (sprite && std::string(sprite) == GameArt::FocusRing) img->type = ImageType::Sliced;
    return img;
}

Text* AddText(GameObject* o, const std::string& text, int size, Color color, TextAnchor align, bool bold) {
    return Engine::Ui::AddText(o, text, size, color, align, bold);
}

// A negative focusOrder leaves out the Focusable and its ring. The ring starts disabled and takes
// no touches, so it does not get in the way of the button it covers.
Button* MakeButton(GameObject* parent, const char* name, const std::string& label, Vector2 anchor, Vector2 size,
                   Vector2 pos, Color color, int fontSize, int focusOrder) {
    GameObject* b = Node(name, parent, anchor, size, pos);
    AddImage(b, color);
    auto* button = b->AddComponent<Button>();
    AddText(FillNode("Label", b), label, fontSize, Palette::Text, TextAnchor::MiddleCenter, true);
    button->onClick.AddListener([] { GameSounds::Play(Sfx::Button, 0.7f); });
    if (focusOrder >= 0) {
        // Around the button, a little outside it, and drawn over it (its last child).
        GameObject* ringObject = FillNode("FocusRing", b);
        RectTransform::Of(ringObject)->Stretch(-14.f);
        auto* focus = b->AddComponent<Focusable>();
        focus->order = focusOrder;
        focus->button = button;
        focus->ring = AddImage(ringObject, Palette::Focus, GameArt::FocusRing);
        focus->ring->raycastTarget = false;
        focus->ring->SetEnabled(false);
    }
    return button;
}

// Relies on the child name "Label" given by MakeButton; null for no button or no such child.
Text* LabelOf(Button* button) {
    GameObject* label = button ? button->gameObject()->Find("Label") : nullptr;
    return label ? label->GetComponent<Text>() : nullptr;
}

// Gives the value's text, for the caller to update; it shows 0 until then. The label takes the top
// 46 and the value the rest: at a height of 120 that is 74, centred 37 above the bottom. The
// height therefore has to be more than 46.
Text* Counter(GameObject* parent, const char* name, const std::string& label, Vector2 anchor, Vector2 pos,
              int valueSize, Vector2 size, TextAnchor align) {
    GameObject* group = Node(name, parent, anchor, size, pos);
    const float labelH = 46.f;
    AddText(Node("Label", group, {0.5f, 1.f}, {size.x, labelH}, {0.f, -labelH * 0.5f}), label, 30, Palette::TextDim,
            align, true);
    return AddText(Node("Value", group, {0.5f, 0.f}, {size.x, size.y - labelH}, {0.f, (size.y - labelH) * 0.5f}), "0",
                   valueSize, Palette::Text, align, true);
}

} // namespace UiKit

Spinner* Spinner::Make(GameObject* parent, Vector2 pos, float radius, int count, Color color) {
    // A radius of 30 would give 12.6, so the minimum of 14 applies; a radius of 50 gives 21. The
    // node is one dot wider than the circle, which leaves room for the outer halves.
    const float dot = std::max(14.f, radius * 0.42f);
    GameObject* ring = UiKit::Node("Spinner", parent, {0.5f, 0.5f}, {radius * 2.f + dot, radius * 2.f + dot}, pos);
    auto* spinner = ring->AddComponent<Spinner>();
    spinner->color = color;
    for (int i = 0; i < count; ++i) {
        const float a = static_cast<float>(i) * 2.f * 3.14159265f / static_cast<float>(count);
        GameObject* d =
            UiKit::Node("Dot", ring, {0.5f, 0.5f}, {dot, dot}, {std::sin(a) * radius, std::cos(a) * radius});
        spinner->dots.push_back(UiKit::AddImage(d, color, GeneratedSprites::Circle));
    }
    return spinner;
}

void Spinner::Update() {
    // Real time: a spinner also turns while the game's clock stands (a paused game).
    _elapsed += Time::unscaledDeltaTime();
    if (dots.empty()) return;
    const int n = static_cast<int>(dots.size());
    const int lit = static_cast<int>(_elapsed * 12.f) % n;
    // The light moves twelve times a second; frames between two steps change nothing and ask for
    // no redraw.
    if (lit == _lit) return;
    _lit = lit;
    if (RenderSystem* rs = RenderSystem::Current()) rs->RequestRedraw(); // it turns over a paused game too
    for (int i = 0; i < n; ++i) {
        // Steps since the light passed this dot. Adding n keeps the remainder from going negative:
        // with 8 dots, lit = 1 and i = 3 give 6.
        const float behind = static_cast<float>((lit - i + n) % n);
        Color c = color;
        // With 8 dots the alpha drops by 0.17 a step, 1 then 0.83, and reaches the floor of 0.15
        // five steps behind.
        c.a = std::max(0.15f, 1.f - behind * (0.85f / static_cast<float>(n)) * 1.6f);
        dots[static_cast<std::size_t>(i)]->SetColor(c);
    }
}

namespace {
// Refs: a host may go with its objects without destroying them one by one.
// Per host: the controls are objects of its world.
struct FocusableList {
    std::vector<Ref<Focusable>> all;
};
constinit ContextLocal<FocusableList> gFocusables;
std::vector<Ref<Focusable>>& Registry() { return gFocusables.Get().all; }
} // namespace

void Focusable::Awake() { Registry().push_back(Ref<Focusable>(this)); }

// Drops the references whose object is gone before handing out plain pointers, so ask again rather
// than keep the result. The order is that of waking, not of `order`.
std::vector<Focusable*> Focusable::All() {
    auto& all = Registry();
    std::erase_if(all, [](const Ref<Focusable>& f) { return !f; });
    std::vector<Focusable*> out;
    out.reserve(all.size());
    for (const auto& f : all) out.push_back(f.get());
    return out;
}

} // namespace Kestrune::Game
