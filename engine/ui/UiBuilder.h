#pragma once
#include "engine/core/Math.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/TextAnchor.h"

#include <string>

namespace Kestrune::Engine {

class GameObject;
class Image;
class Text;
class Button;

/// The few calls that build most of a screen-space UI, in the canvas's 1080 x 1920
/// reference pixels. Each makes an object under `parent` (a Canvas object or a node
/// below one) or adds to one, and hands back what the caller goes on to set.
///     GameObject* panel = Ui::Node("Panel", canvas, {0.5f, 0.5f}, {900.f, 400.f});
///     Ui::AddImage(panel, Color::Hex(0x1A2440));
///     Ui::AddText(Ui::FillNode("Label", panel), "PAUSED", 80, Color::White());
///     Ui::AddButton(panel, "Resume", "RESUME", {0.5f, 0.f}, {400.f, 120.f}, {0.f, 90.f},
///                   Color::Hex(0x27C07A))->onClick.AddListener([] { ... });
/// They live in a namespace of their own, so that a game's helpers of the same
/// names (found with them by argument lookup otherwise) never clash with them.
namespace Ui {

/// A node placed by the anchor point of its parent it hangs from (0..1 each way),
/// its size and its offset from that point.
GameObject* Node(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 position = {});
/// A node that fills its parent.
GameObject* FillNode(const std::string& name, GameObject* parent);
/// An image of one colour, on a generated sprite (a sliced rounded rectangle by
/// default; a null sprite name: a plain rectangle).
Image* AddImage(GameObject* o, Color color, const char* sprite = GeneratedSprites::RoundedRect);
/// A text that lets the pointer through to what is under it.
Text* AddText(GameObject* o, const std::string& text, int fontSize, Color color,
              TextAnchor alignment = TextAnchor::MiddleCenter, bool bold = false);
/// A button: a node with a rounded image of `color` and a bold label filling it.
Button* AddButton(GameObject* parent, const std::string& name, const std::string& label, Vector2 anchor, Vector2 size,
                  Vector2 position, Color color, int fontSize = 56, Color labelColor = Color::White());

} // namespace Ui
} // namespace Kestrune::Engine
