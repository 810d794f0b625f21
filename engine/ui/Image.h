#pragma once
#include "engine/core/Component.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

#include <memory>

namespace Kestrune::Engine {

enum class ImageType { Simple, Sliced };

/// A UI picture: a sprite stretched over the element's rectangle, or a flat colour
/// when it has no sprite. A sliced image keeps the sprite's border at its size
/// (in reference pixels: border × 100 / pixels per unit) and stretches the middle.
class Image : public Behaviour, public Graphic {
public:
    const std::shared_ptr<Sprite>& sprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { _sprite = std::move(sprite); }
    ImageType type = ImageType::Simple;
    /// Keeps the sprite's aspect inside the rectangle (simple images only).
    bool preserveAspect = false;

    /// Sizes the element to the sprite: its pixel size × 100 / pixels per unit
    /// reference pixels. Nothing happens without a sprite.
    void SetNativeSize();

    bool graphicActive() const override { return isActiveAndEnabled(); }
    void DrawUI(const UIDrawContext& context) override;

private:
    std::shared_ptr<Sprite> _sprite;
};

} // namespace Kestrune::Engine
