/*
 * Places a sprite's corners around its pivot in local units, carries them through the object's
 * world matrix into target pixels and hands the quad to the renderer. It is registered for world
 * drawing only between activation and deactivation.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/DrawRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include <algorithm>

namespace Kestrune::Engine {

void SpriteRenderer::OnActivated() { DrawRegistry::AddWorld(this, this); }
void SpriteRenderer::OnDeactivated() { DrawRegistry::Remove(this); }

void SpriteRenderer::DrawWorld(Renderer& renderer, const Affine2D& worldToPixels) {
    if (!_sprite || !_sprite->texture || _color.a <= 0.f) return;
    const Sprite& s = *_sprite;
    const float w = s.rect.width / s.pixelsPerUnit, h = s.rect.height / s.pixelsPerUnit;
    // The pivot lands on the local origin: 200 pixels at 100 per unit with pivot 0.5 span -1 to 1.
    const float x0 = -s.pivot.x * w, y0 = -s.pivot.y * h;
    const float fx = _flipX ? -1.f : 1.f, fy = _flipY ? -1.f : 1.f;
    const Affine2D m = worldToPixels * transform().WorldMatrix();
    // The picture's own corners; a flip mirrors them about the pivot.
    auto corner = [&](float px, float py) { return m.Apply({px * fx, py * fy}); };
    Quad q{corner(x0, y0), corner(x0, y0 + h), corner(x0 + w, y0 + h), corner(x0 + w, y0)};
    float minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
    for (const Vector2& p : q) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Tests the box around the turned quad, so a picture wholly off the target is skipped.
    if (maxX < 0.f || maxY < 0.f || minX > static_cast<float>(renderer.targetWidth()) ||
        minY > static_cast<float>(renderer.targetHeight()))
        return;
    const float th = static_cast<float>(s.texture->height());
    // Sprite rectangles count from the bottom and DrawTexture from the top: in a texture 256 high,
    // y 0 with height 64 becomes 192.
    renderer.DrawTexture(*s.texture, Rect{s.rect.x, th - s.rect.y - s.rect.height, s.rect.width, s.rect.height}, q,
                         _color);
}

} // namespace Kestrune::Engine
