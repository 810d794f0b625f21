#pragma once
#include "engine/physics/Collider2D.h"

#include <vector>

namespace Kestrune::Engine {

/// A simple polygon (convex or not, either winding) through `points`, moved by
/// `offset`. A concave one, or one of more than 8 points, is split into triangles.
class PolygonCollider2D : public Collider2D {
public:
    const std::vector<Vector2>& points() const { return _points; }
    /// Fewer than 3 distinct points leave the collider without a shape (error line).
    void SetPoints(std::vector<Vector2> points);

protected:
    void BuildShapes(const Affine2D& toBody, ColliderShapeSink& sink) const override;

private:
    std::vector<Vector2> _points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.f, 0.5f}};
};

} // namespace Kestrune::Engine
