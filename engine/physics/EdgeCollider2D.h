#pragma once
#include "engine/physics/Collider2D.h"

#include <vector>

namespace Kestrune::Engine {

/// A chain of segments through `points` (moved by `offset`), open or closed into a
/// loop. By default each segment collides on both sides, so a chain works as a
/// wall from either side and a loop as a container or as an obstacle.
class EdgeCollider2D : public Collider2D {
public:
    const std::vector<Vector2>& points() const { return _points; }
    bool loop() const { return _loop; }
    /// Points closer than Box2D's linear slop to the previous one are skipped; an
    /// open chain needs 2 points, a loop 3 (otherwise no shape, with an error line).
    void SetPoints(std::vector<Vector2> points, bool loop = false);

    /// One-sided: the chain collides only on the right of its direction (points in
    /// clockwise order face inward), and a body sliding along it passes the joints
    /// smoothly, where separate segments may catch it on a corner and throw it
    /// off. A curved guide that bodies ride wants this. Off by default.
    bool oneSided() const { return _oneSided; }
    void SetOneSided(bool oneSided);

protected:
    void BuildShapes(const Affine2D& toBody, ColliderShapeSink& sink) const override;

private:
    std::vector<Vector2> _points{{-0.5f, 0.f}, {0.5f, 0.f}};
    bool _loop = false;
    bool _oneSided = false;
};

} // namespace Kestrune::Engine
