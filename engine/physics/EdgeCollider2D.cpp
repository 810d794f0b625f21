#include "engine/physics/EdgeCollider2D.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"

#include <box2d/box2d.h>

namespace Kestrune::Engine {

void EdgeCollider2D::SetPoints(std::vector<Vector2> points, bool loop) {
    _points = std::move(points);
    _loop = loop;
    ShapeChanged();
}

void EdgeCollider2D::SetOneSided(bool oneSided) {
    if (oneSided == _oneSided) return;
    _oneSided = oneSided;
    ShapeChanged();
}

void EdgeCollider2D::BuildShapes(const Affine2D& toBody, ColliderShapeSink& sink) const {
    // Box2D's own chains are one-sided since 2.4; separate two-sided segments
    // collide from both sides, which walls and obstacles built from outlines need.
    // The one-sided mode hands the points to a Box2D chain as they are.
    std::vector<Vector2> p;
    p.reserve(_points.size());
    for (Vector2 local : _points) {
        Vector2 q = toBody.Apply(local + offset());
        if (!p.empty() && (q - p.back()).Length() < b2_linearSlop) continue;
        p.push_back(q);
    }
    if (_loop)
        while (p.size() > 1 && (p.front() - p.back()).Length() < b2_linearSlop) p.pop_back();
    const std::size_t need = _loop ? 3 : 2;
    if (p.size() < need) {
        Log::Error("[EdgeCollider2D] " + gameObject()->name + ": needs " + std::to_string(need) +
                   " distinct points; it has no shape");
        return;
    }
    if (_oneSided) {
        sink.Chain(p.data(), static_cast<int>(p.size()), _loop);
        return;
    }
    for (std::size_t i = 0; i + 1 < p.size(); ++i) sink.Edge(p[i], p[i + 1]);
    if (_loop) sink.Edge(p.back(), p.front());
}

} // namespace Kestrune::Engine
