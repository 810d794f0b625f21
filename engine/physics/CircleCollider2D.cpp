/*
 * Hands the sink one circle, rebuilt when the radius changes.
 */
#include "engine/physics/CircleCollider2D.h"

#include <cmath>

namespace Kestrune::Engine {

void CircleCollider2D::SetRadius(float radius) {
    if (radius == _radius) return;
    _radius = radius;
    ShapeChanged();
}

void CircleCollider2D::BuildShapes(const Affine2D& toBody, ColliderShapeSink& sink) const {
    float sx = std::hypot(toBody.a, toBody.b);
    float sy = std::hypot(toBody.c, toBody.d);
    // With scale factors 2 and 3, a radius of 0.5 becomes 1.5.
    sink.Circle(toBody.Apply(offset()), _radius * std::max(sx, sy));
}

} // namespace Kestrune::Engine
