/*
 * Builds UI objects in code: each node is created under its parent and laid out, then given a
 * picture or text. AddButton chains these steps and returns the Button, so the caller can add
 * click listeners. No state is kept between calls.
 */
#include "engine/ui/UiBuilder.h"

#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Kestrune::Engine::Ui {

GameObject* Node(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 position) {
    GameObject* o = CreateGameObject(name, parent);
    RectTransform::Of(o)->Place(anchor, size, position);
    return o;
}

GameObject* FillNode(const std::string& name, GameObject* parent) {
    GameObject* o = CreateGameObject(name, parent);
    RectTransform::Of(o)->Stretch();
    return o;
}

Image* AddImage(GameObject* o, Color color, const char* sprite) {
    auto* img = o->AddComponent<Image>();
    img->SetColor(color);
    if (sprite) {
        auto picture = GeneratedSprites::Get(sprite);
        // A picture with a border (the rounded square, its outline) keeps its corners at any size.
        if (picture && picture->border != SpriteBorder{}) img->type = ImageType::Sliced;
        // Moved last because the border test still reads `picture`; a null one leaves a flat
        // colour.
        img->SetSprite(std::move(picture));
    }
    return img;
}

Text* AddText(GameObject* o, const std::string& text, int fontSize, Color color, TextAnchor alignment, bool bold) {
    auto* t = o->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(fontSize);
    t->SetColor(color);
    t->SetAlignment(alignment);
    t->SetBold(bold);
    // Text lets the pointer through to whatever lies behind it.
    t->raycastTarget = false;
    return t;
}

Button* AddButton(GameObject* parent, const std::string& name, const std::string& label, Vector2 anchor, Vector2 size,
                  Vector2 position, Color color, int fontSize, Color labelColor) {
    GameObject* b = Node(name, parent, anchor, size, position);
    // With the label not catching the pointer, this image makes the button hittable. It also takes
    // the state tint: a channel of 0.5 draws as 0.39 while pressed.
    AddImage(b, color);
    auto* button = b->AddComponent<Button>();
    // A child draws after its parent, so the label lies over the image.
    AddText(FillNode("Label", b), label, fontSize, labelColor, TextAnchor::MiddleCenter, true);
    return button;
}

} // namespace Kestrune::Engine::Ui
