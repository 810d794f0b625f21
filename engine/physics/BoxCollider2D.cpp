/*
 * Hands its four corners to the sink as one polygon, and asks for a rebuild when size or angle
 * really changes.
 */
#include "engine/physics/BoxCollider2D.h"

namespace Kestrune::Engine {

void BoxCollider2D::SetSize(Vector2 size) {
    if (size == _size) return;
    _size = size;
    ShapeChanged();
}

void BoxCollider2D::SetAngle(float degrees) {
    if (degrees == _angle) return;
    _angle = degrees;
    ShapeChanged();
}

void BoxCollider2D::BuildShapes(const Affine2D& toBody, ColliderShapeSink& sink) const {
    // The box turns about its own centre before the offset moves it, so the angle never shifts
    // that centre.
    const Affine2D local = toBody * Affine2D::TRS(offset(), _angle, {1.f, 1.f});
    const float hx = _size.x * 0.5f, hy = _size.y * 0.5f;
    const Vector2 corners[4] = {local.Apply({-hx, -hy}), local.Apply({hx, -hy}), local.Apply({hx, hy}),
                                local.Apply({-hx, hy})};
    sink.Polygon(corners, 4);
}

} // namespace Kestrune::Engine
