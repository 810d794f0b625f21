#pragma once
#include "engine/core/Math.h"
#include "engine/fx/FxComponent.h"
#include "engine/render/WorldDrawable.h"

#include <memory>
#include <vector>

namespace Kestrune::Engine {

class Sprite;

/// A burst of particles in world space: `Play` emits `burstCount` particles at the
/// object's world position, each flying off at `startSpeed` in a random direction
/// within `spreadAngle` degrees around the object's up axis, pulled by `gravity`,
/// blending its colour and size from start to end over `lifetime` seconds. The
/// particles do not follow the object once emitted. Directions come from the
/// shared Random generator, so a seeded run gives the same particles.
///
/// Each particle is drawn in the camera's world pass as `sprite` (the generated
/// soft glow when none is set), `size` world units across, tinted by its colour.
class ParticleSystem : public FxComponent, public WorldDrawable {
public:
    struct Particle {
        Vector2 position;
        Vector2 velocity;
        float age = 0.f;
        Color color;
        float size = 0.f;
    };

    int burstCount = 12;
    float lifetime = 0.6f;     ///< seconds
    float startSpeed = 3.f;    ///< world units per second
    float spreadAngle = 360.f; ///< degrees, centred on the object's up axis
    Vector2 gravity{0.f, -9.81f};
    Color startColor = Color::White();
    Color endColor = Color(1.f, 1.f, 1.f, 0.f);
    float startSize = 0.2f; ///< world units (diameter)
    float endSize = 0.05f;
    /// Null: the generated soft glow.
    std::shared_ptr<Sprite> sprite;
    /// Draw order among world drawables (sprites, world canvases).
    int sortingOrder = 0;

    /// Starts a new burst (what was still flying is cleared).
    void Play();
    /// Clears every particle.
    void Stop();
    /// True from Play until the last particle of the burst has died.
    bool isPlaying() const { return !_particles.empty(); }
    bool isDone() const { return !isPlaying(); }

    const std::vector<Particle>& particles() const { return _particles; }

    void Advance(float dt) override;

    int worldSortingOrder() const override { return sortingOrder; }
    void DrawWorld(Renderer& renderer, const Affine2D& worldToPixels) override;

protected:
    void OnActivated() override;
    void OnDeactivated() override;

private:
    void Refresh(Particle& p) const;
    std::vector<Particle> _particles;
};

} // namespace Kestrune::Engine
