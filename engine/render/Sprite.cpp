/*
 * Builds shared sprites; the overload for a whole texture works out the full rectangle and a
 * centred pivot, then hands over to the general one.
 */
#include "engine/render/Sprite.h"

#include "engine/render/Texture2D.h"

namespace Kestrune::Engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, SpriteBorder border) {
    auto s = std::make_shared<Sprite>();
    if (texture) s->name = texture->name;
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    // Zero, negative and NaN values become 100, because worldSize divides by this.
    s->pixelsPerUnit = pixelsPerUnit > 0.f ? pixelsPerUnit : 100.f;
    s->border = border;
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, float pixelsPerUnit) {
    // The size is read before the move below empties the pointer; a null texture gives a default
    // rectangle.
    Rect rect =
        texture ? Rect{0.f, 0.f, static_cast<float>(texture->width()), static_cast<float>(texture->height())} : Rect{};
    return Create(std::move(texture), rect, {0.5f, 0.5f}, pixelsPerUnit);
}

Vector2 Sprite::worldSize() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }

} // namespace Kestrune::Engine
