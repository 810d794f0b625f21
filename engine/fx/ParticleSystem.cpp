/*
 * Simulates one burst of particles and draws them as textured quads. Play fills the list in one
 * go, Advance moves, ages and removes its entries, and DrawWorld uses the colour and size that
 * Refresh stored in each. The list is also the playing state: once it is empty, the burst is done.
 * Activation joins both the effects list and the draw registry, and deactivation leaves both.
 */
#include "engine/fx/ParticleSystem.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Random.h"
#include "engine/render/DrawRegistry.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>

namespace Kestrune::Engine {

namespace {
Color Blend(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}
} // namespace

void ParticleSystem::Play() {
    // Cleared before the checks, so a Play that is refused still ends the old burst. The lifetime
    // test also turns away NaN and keeps a zero divisor out of Refresh.
    _particles.clear();
    // Like any effect it lives only while its object is active.
    if (!isActiveAndEnabled() || burstCount <= 0 || !(lifetime > 0.f)) return;
    const Vector2 origin = transform().position().xy();
    // Cosine and sine measure from the x axis, so 90 degrees turns an unrotated object's direction
    // to up. A spread of 90 then gives angles from 45 to 135.
    const float upDegrees = transform().rotation() + 90.f;
    const float spread = std::clamp(spreadAngle, 0.f, 360.f);
    _particles.reserve(static_cast<std::size_t>(burstCount));
    for (int i = 0; i < burstCount; ++i) {
        const float degrees = upDegrees + Random::Range(-spread * 0.5f, spread * 0.5f);
        const float radians = degrees * Mathf::Deg2Rad;
        Particle p;
        p.position = origin;
        p.velocity = Vector2(std::cos(radians), std::sin(radians)) * startSpeed;
        // At age 0 this sets the start colour and size, so the burst can be drawn before its first
        // Advance.
        Refresh(p);
        _particles.push_back(p);
    }
}

void ParticleSystem::Stop() { _particles.clear(); }

void ParticleSystem::OnActivated() {
    FxComponent::OnActivated();
    DrawRegistry::AddWorld(this, this);
}

void ParticleSystem::OnDeactivated() {
    // A hidden burst would otherwise reappear half-spent when the object returns.
    _particles.clear();
    DrawRegistry::Remove(this);
    FxComponent::OnDeactivated();
}

void ParticleSystem::DrawWorld(Renderer& renderer, const Affine2D& worldToPixels) {
    if (_particles.empty()) return;
    std::shared_ptr<Sprite> picture = sprite ? sprite : GeneratedSprites::Get(GeneratedSprites::Glow);
    if (!picture || !picture->texture || picture->rect.width <= 0.f || picture->rect.height <= 0.f) return;
    Texture2D& texture = *picture->texture;
    // Sprite rectangles count from the bottom row, drawing sources from the top.
    const Rect& r = picture->rect;
    // In a texture 256 high, a rectangle at y 32 with height 64 starts at 256 - 32 - 64 = 160 from
    // the top.
    const Rect source(r.x, static_cast<float>(texture.height()) - r.y - r.height, r.width, r.height);
    // Size is the width, and the height follows the picture: a 32 by 16 sprite at size 0.2 is
    // drawn 0.2 by 0.1.
    const float aspect = r.height / r.width;
    for (const Particle& p : _particles) {
        if (p.size <= 0.f || p.color.a <= 0.f) continue;
        const float hw = p.size * 0.5f;
        const float hh = hw * aspect;
        const Quad quad{worldToPixels.Apply({p.position.x - hw, p.position.y - hh}),
                        worldToPixels.Apply({p.position.x - hw, p.position.y + hh}),
                        worldToPixels.Apply({p.position.x + hw, p.position.y + hh}),
                        worldToPixels.Apply({p.position.x + hw, p.position.y - hh})};
        renderer.DrawTexture(texture, source, quad, p.color);
    }
}

void ParticleSystem::Refresh(Particle& p) const {
    // With the default values, age 0.3 of 0.6 gives t = 0.5 and a size of 0.125.
    const float t = Mathf::Clamp01(p.age / lifetime);
    p.color = Blend(startColor, endColor, t);
    p.size = startSize + (endSize - startSize) * t;
}

void ParticleSystem::Advance(float dt) {
    if (_particles.empty() || dt <= 0.f) return;
    for (Particle& p : _particles) {
        // Semi-implicit Euler: the frame's gravity acts on this frame's motion.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.age += dt;
        Refresh(p);
    }
    // Removed after the loop, since erasing inside it would invalidate the iteration.
    std::erase_if(_particles, [this](const Particle& p) { return p.age >= lifetime; });
}

} // namespace Kestrune::Engine
