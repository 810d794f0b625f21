#include "engine/physics/PolygonCollider2D.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"

#include <box2d/box2d.h>

namespace Kestrune::Engine {

namespace {

float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

float SignedArea(const std::vector<Vector2>& p) {
    float area = 0.f;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) area += p[j].x * p[i].y - p[i].x * p[j].y;
    return area * 0.5f;
}

bool IsConvex(const std::vector<Vector2>& p) {
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < 0.f) return false;
    return true;
}

bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross(a, b, p) >= 0.f && Cross(b, c, p) >= 0.f && Cross(c, a, p) >= 0.f;
}

// Ear clipping of a counter-clockwise simple polygon. Good enough for the few
// dozen points a hand-made outline has; returns false when no ear is left (the
// outline crosses itself), with the triangles found so far emitted.
bool Triangulate(const std::vector<Vector2>& p, ColliderShapeSink& sink) {
    std::vector<std::size_t> idx(p.size());
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    while (idx.size() > 3) {
        const std::size_t n = idx.size();
        bool clipped = false;
        for (std::size_t i = 0; i < n; ++i) {
            Vector2 a = p[idx[(i + n - 1) % n]], b = p[idx[i]], c = p[idx[(i + 1) % n]];
            if (Cross(a, b, c) <= 0.f) continue;
            bool empty = true;
            for (std::size_t j = 0; j < n && empty; ++j) {
                if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
                if (InTriangle(p[idx[j]], a, b, c)) empty = false;
            }
            if (!empty) continue;
            const Vector2 tri[3] = {a, b, c};
            sink.Polygon(tri, 3);
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) return false;
    }
    const Vector2 tri[3] = {p[idx[0]], p[idx[1]], p[idx[2]]};
    sink.Polygon(tri, 3);
    return true;
}

} // namespace

void PolygonCollider2D::SetPoints(std::vector<Vector2> points) {
    _points = std::move(points);
    ShapeChanged();
}

void PolygonCollider2D::BuildShapes(const Affine2D& toBody, ColliderShapeSink& sink) const {
    // Box2D welds points closer than half the linear slop; do it first so the
    // checks below see the polygon Box2D would see.
    const float weld = 0.5f * b2_linearSlop;
    std::vector<Vector2> p;
    p.reserve(_points.size());
    for (Vector2 local : _points) {
        Vector2 q = toBody.Apply(local + offset());
        if (!p.empty() && (q - p.back()).Length() < weld) continue;
        p.push_back(q);
    }
    while (p.size() > 1 && (p.front() - p.back()).Length() < weld) p.pop_back();
    // Drop points on a straight line between their neighbours: they add nothing
    // and give ear clipping zero-area ears.
    for (std::size_t i = 0; p.size() >= 3 && i < p.size();) {
        const std::size_t n = p.size();
        if (std::fabs(Cross(p[(i + n - 1) % n], p[i], p[(i + 1) % n])) <= 1e-9f)
            p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    if (p.size() < 3 || std::fabs(SignedArea(p)) <= 1e-9f) {
        Log::Error("[PolygonCollider2D] " + gameObject()->name +
                   ": needs at least 3 points that enclose an area; it has no shape");
        return;
    }
    if (SignedArea(p) < 0.f) std::reverse(p.begin(), p.end());
    if (p.size() <= static_cast<std::size_t>(b2_maxPolygonVertices) && IsConvex(p)) {
        sink.Polygon(p.data(), static_cast<int>(p.size()));
        return;
    }
    if (!Triangulate(p, sink))
        Log::Error("[PolygonCollider2D] " + gameObject()->name +
                   ": the outline crosses itself; only part of it collides");
}

} // namespace Kestrune::Engine
