#pragma once
#include "engine/core/Math.h"
#include "engine/render/Rect.h"

#include <memory>
#include <string>

namespace Kestrune::Engine {

class Texture2D;

/// Edges of a sprite that keep their size when a sliced image stretches it, in
/// texture pixels.
struct SpriteBorder {
    float left = 0.f, bottom = 0.f, right = 0.f, top = 0.f;
    constexpr bool operator==(const SpriteBorder&) const = default;
};

/// A part of a texture drawn as one picture. Sprites are shared by value owners
/// (renderers, images, animators) through `std::shared_ptr`; an empty pointer is
/// "no sprite".
class Sprite {
public:
    /// A sprite over `rect` of `texture` (texture pixels, origin bottom left),
    /// with its pivot given as a fraction of the rectangle.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.f, SpriteBorder border = {});
    /// A sprite over the whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, float pixelsPerUnit = 100.f);

    std::string name;
    std::shared_ptr<Texture2D> texture;
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.f;
    SpriteBorder border;

    /// Size in world units at scale 1 (rect size / pixels per unit).
    Vector2 worldSize() const;
};

} // namespace Kestrune::Engine
