#pragma once
#include "engine/core/Component.h"
#include "engine/render/Sprite.h"
#include "engine/render/WorldDrawable.h"

#include <memory>

namespace Kestrune::Engine {

/// Draws a sprite at its object's transform: position, rotation and the lossy
/// scale of the whole parent chain, so a sprite under a scaled parent (a world
/// canvas scaled by 0.01) shrinks with it. The sprite's pivot sits on the object's
/// origin; its size is rect / pixels per unit world units at scale 1.
class SpriteRenderer : public Behaviour, public WorldDrawable {
public:
    const std::shared_ptr<Sprite>& sprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { _sprite = std::move(sprite); }
    Color color() const { return _color; }
    void SetColor(Color color) { _color = color; }
    /// Higher orders draw on top; equal orders draw in creation order.
    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    /// Mirrors the picture about the pivot.
    bool flipX() const { return _flipX; }
    bool flipY() const { return _flipY; }
    void SetFlipX(bool flip) { _flipX = flip; }
    void SetFlipY(bool flip) { _flipY = flip; }

    int worldSortingOrder() const override { return _sortingOrder; }
    void DrawWorld(Renderer& renderer, const Affine2D& worldToPixels) override;

protected:
    void OnActivated() override;
    void OnDeactivated() override;

private:
    std::shared_ptr<Sprite> _sprite;
    Color _color = Color::White();
    int _sortingOrder = 0;
    bool _flipX = false;
    bool _flipY = false;
};

} // namespace Kestrune::Engine
