/*
 * Builds themed UI elements on top of the engine's plain builders. Node, FillNode, AddImage and
 * AddText pass straight through, with the panel sprite filled in from the theme where none is
 * given; MakeButton and Counter compose them. Colours and sizes are read at building time, while
 * the press sound is looked up at each press.
 */
#include "framework/ui/UiKit.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "framework/ui/Focusable.h"
#include "framework/ui/Theme.h"

namespace Kestrune::UiKit {

using namespace Engine;

GameObject* Node(const char* name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 pos) {
    return Engine::Ui::Node(name, parent, anchor, size, pos);
}

GameObject* FillNode(const char* name, GameObject* parent) { return Engine::Ui::FillNode(name, parent); }

Image* AddImage(GameObject* o, Color color) { return AddImage(o, color, Theme::Current().panelSprite.c_str()); }

Image* AddImage(GameObject* o, Color color, const char* sprite) { return Engine::Ui::AddImage(o, color, sprite); }

Text* AddText(GameObject* o, const std::string& text, int size, Color color, TextAnchor align, bool bold) {
    return Engine::Ui::AddText(o, text, size, color, align, bold);
}

Button* MakeButton(GameObject* parent, const char* name, const std::string& label, Vector2 anchor, Vector2 size,
                   Vector2 pos, Color color, int fontSize, int focusOrder) {
    const Theme& theme = Theme::Current();
    GameObject* b = Node(name, parent, anchor, size, pos);
    AddImage(b, color);
    auto* button = b->AddComponent<Button>();
    // The child's name is a contract with LabelOf, which finds the text by "Label"; rename both
    // together.
    AddText(FillNode("Label", b), label, fontSize, theme.text, TextAnchor::MiddleCenter, theme.boldLabels);
    // The sound of the theme at the time of the press, before the press's own work.
    button->onClick.AddListener([] {
        if (const auto& sound = Theme::Current().pressSound) sound();
    });
    // Any negative order leaves the button out of the keyboard's reach.
    if (focusOrder >= 0) Focusable::Add(button, focusOrder);
    return button;
}

Text* LabelOf(Button* button) {
    // A null button or one without such a child gives null, so callers must check the result.
    GameObject* label = button ? button->gameObject()->Find("Label") : nullptr;
    return label ? label->GetComponent<Text>() : nullptr;
}

Text* Counter(GameObject* parent, const char* name, const std::string& label, Vector2 anchor, Vector2 pos,
              int valueSize, Vector2 size, TextAnchor align) {
    const Theme& theme = Theme::Current();
    GameObject* group = Node(name, parent, anchor, size, pos);
    // The label takes a fixed strip at the top and the value the rest. With a height of 150, the
    // label's centre lies 23 below the top edge, and the value is 104 high with its centre 52
    // above the bottom edge. The height must exceed 46 to leave the value any room.
    const float labelH = 46.f;
    AddText(Node("Label", group, {0.5f, 1.f}, {size.x, labelH}, {0.f, -labelH * 0.5f}), label, 30, theme.textDim, align,
            true);
    return AddText(Node("Value", group, {0.5f, 0.f}, {size.x, size.y - labelH}, {0.f, (size.y - labelH) * 0.5f}), "0",
                   valueSize, theme.text, align, true);
}

void Redraw() {
    // Without a current render system the request is dropped.
    if (RenderSystem* rs = RenderSystem::Current()) rs->RequestRedraw();
}

} // namespace Kestrune::UiKit
