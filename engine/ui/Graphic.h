#pragma once
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/render/Rect.h"

namespace Kestrune::Engine {

class Renderer;

/// Where and how big one UI element is while it is drawn: its rectangle in its
/// parent's space and the map from that space to target pixels.
struct UIDrawContext {
    Renderer& renderer;
    Rect rect;
    Affine2D toPixels;
    /// Target pixels per unit of the element's space (for crisp text).
    float pixelScale = 1.f;
};

/// What UI elements that draw (Image, Text) share: a colour with alpha, whether the
/// element catches the pointer, and the tint that a button's transition puts over
/// the colour. A component that is a Graphic also derives from Behaviour.
class Graphic {
public:
    virtual ~Graphic() = default;

    Color color() const { return _color; }
    void SetColor(Color color) { _color = color; }
    /// Elements without it are skipped by the pointer hit test.
    bool raycastTarget = true;

    /// Set by a Button (normal, pressed, disabled colours); multiplied onto color.
    Color transitionTint() const { return _tint; }
    void SetTransitionTint(Color tint) { _tint = tint; }
    /// color × tint, the colour that is drawn.
    Color drawColor() const { return {_color.r * _tint.r, _color.g * _tint.g, _color.b * _tint.b, _color.a * _tint.a}; }

    /// Whether this graphic draws and catches the pointer now (alive, active, enabled).
    virtual bool graphicActive() const = 0;
    virtual void DrawUI(const UIDrawContext& context) = 0;

protected:
    Color _color = Color::White();
    Color _tint = Color::White();
};

} // namespace Kestrune::Engine
