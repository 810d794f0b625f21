#pragma once
#include "engine/physics/Collider2D.h"

namespace Kestrune::Engine {

/// A circle around `offset`. Under a non-uniform scale the radius takes the larger
/// of the two scale factors, so the circle stays round and covers the object.
class CircleCollider2D : public Collider2D {
public:
    float radius() const { return _radius; }
    /// A radius that is not positive leaves the collider without a shape (error line).
    void SetRadius(float radius);

protected:
    void BuildShapes(const Affine2D& toBody, ColliderShapeSink& sink) const override;

private:
    float _radius = 0.5f;
};

} // namespace Kestrune::Engine
