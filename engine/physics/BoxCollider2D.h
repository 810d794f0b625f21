#pragma once
#include "engine/physics/Collider2D.h"

namespace Kestrune::Engine {

/// A rectangle of `size` centred on `offset`, turned by `angle` degrees within the
/// object. Scale and parents' rotations apply to its corners.
class BoxCollider2D : public Collider2D {
public:
    Vector2 size() const { return _size; }
    void SetSize(Vector2 size);
    float angle() const { return _angle; }
    void SetAngle(float degrees);

protected:
    void BuildShapes(const Affine2D& toBody, ColliderShapeSink& sink) const override;

private:
    Vector2 _size{1.f, 1.f};
    float _angle = 0.f;
};

} // namespace Kestrune::Engine
