#pragma once
#include "engine/core/Math.h"
#include "engine/render/TextAnchor.h"

#include <string>

namespace Kestrune::Engine {
class Button;
class GameObject;
class Image;
class Text;
} // namespace Kestrune::Engine

/// The framework's screens: the kit a game builds its own from (in the 1080 × 1920
/// reference space, in the current Theme), and the shell kept above every scene
/// (BuildShell: the pause panel, the toast, the screen fade, the keyboard's focus).
/// UiKit rather than Ui: Engine::Ui holds the engine's plain builders, which these
/// call, and a game that uses both namespaces would find the one name twice.
namespace Kestrune::UiKit {

/// A UI element at one anchor point, `size` large, moved by `pos`.
Engine::GameObject* Node(const char* name, Engine::GameObject* parent, Engine::Vector2 anchor, Engine::Vector2 size,
                         Engine::Vector2 pos = {});
/// A UI element that fills its parent.
Engine::GameObject* FillNode(const char* name, Engine::GameObject* parent);
/// A panel: the theme's panel picture in `color`.
Engine::Image* AddImage(Engine::GameObject* o, Engine::Color color);
/// A picture by its generated sprite's name (sliced when it has a border); a null
/// name: a flat colour.
Engine::Image* AddImage(Engine::GameObject* o, Engine::Color color, const char* sprite);
Engine::Text* AddText(Engine::GameObject* o, const std::string& text, int size, Engine::Color color,
                      Engine::TextAnchor align = Engine::TextAnchor::MiddleCenter, bool bold = false);
/// A panel-shaped button with the theme's label; every press plays the theme's
/// press sound. `focusOrder` >= 0 makes it a control the keyboard can reach (lower
/// first; see Focusable).
Engine::Button* MakeButton(Engine::GameObject* parent, const char* name, const std::string& label,
                           Engine::Vector2 anchor, Engine::Vector2 size, Engine::Vector2 pos, Engine::Color color,
                           int fontSize = 56, int focusOrder = -1);
/// The label of a button made by MakeButton.
Engine::Text* LabelOf(Engine::Button* button);
/// A small label over a large value; returns the value's text.
Engine::Text* Counter(Engine::GameObject* parent, const char* name, const std::string& label, Engine::Vector2 anchor,
                      Engine::Vector2 pos, int valueSize, Engine::Vector2 size = {300.f, 150.f},
                      Engine::TextAnchor align = Engine::TextAnchor::MiddleCenter);
/// Asks for the next frame to be drawn: a paused game draws only when its picture
/// changes (RenderSystem::SetRedrawOnChange).
void Redraw();

} // namespace Kestrune::UiKit
