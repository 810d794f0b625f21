#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/TextAnchor.h"

#include <string>
#include <vector>

namespace Kestrune::Engine {
class Button;
class GameObject;
class Image;
class Text;
} // namespace Kestrune::Engine

namespace Kestrune::Game {

/// The building blocks of the game's screens, in the 1080 × 1920 reference space.
namespace UiKit {

/// A UI element at one anchor point, `size` large, moved by `pos`.
Engine::GameObject* Node(const char* name, Engine::GameObject* parent, Engine::Vector2 anchor, Engine::Vector2 size,
                         Engine::Vector2 pos = {});
/// A UI element that fills its parent.
Engine::GameObject* FillNode(const char* name, Engine::GameObject* parent);
/// A picture: the rounded panel by default (sliced), a flat colour for a null sprite.
Engine::Image* AddImage(Engine::GameObject* o, Engine::Color color, const char* sprite = "RoundedRect");
Engine::Text* AddText(Engine::GameObject* o, const std::string& text, int size, Engine::Color color,
                      Engine::TextAnchor align = Engine::TextAnchor::MiddleCenter, bool bold = false);
/// A rounded button with a bold label; every press plays the button sound.
/// `focusOrder` >= 0 makes it a control the keyboard can reach (lower first).
Engine::Button* MakeButton(Engine::GameObject* parent, const char* name, const std::string& label,
                           Engine::Vector2 anchor, Engine::Vector2 size, Engine::Vector2 pos, Engine::Color color,
                           int fontSize = 56, int focusOrder = -1);
/// The label of a button made by MakeButton.
Engine::Text* LabelOf(Engine::Button* button);
/// A small label over a large value; returns the value's text.
Engine::Text* Counter(Engine::GameObject* parent, const char* name, const std::string& label, Engine::Vector2 anchor,
                      Engine::Vector2 pos, int valueSize, Engine::Vector2 size = {300.f, 150.f},
                      Engine::TextAnchor align = Engine::TextAnchor::MiddleCenter);

} // namespace UiKit

/// A ring of dots that turns: something is on its way.
class Spinner : public Engine::Behaviour {
public:
    std::vector<Engine::Image*> dots;
    Engine::Color color = Engine::Color::White();

    /// `count` dots on a circle of `radius` reference pixels under `parent`.
    static Spinner* Make(Engine::GameObject* parent, Engine::Vector2 pos, float radius, int count, Engine::Color color);
    void Update() override;

private:
    float _elapsed = 0.f;
    int _lit = -1;
};

/// A button the keyboard reaches: Space or Return presses the focused one, Tab and
/// the arrow keys move the focus (KeyboardFocus). It shows a ring while focused.
class Focusable : public Engine::Behaviour {
public:
    int order = 0;
    Engine::Button* button = nullptr;
    Engine::Image* ring = nullptr;

    void Awake() override;
    /// Every live one, in the order they were made.
    static std::vector<Focusable*> All();
};

} // namespace Kestrune::Game
