// The point, overlap and ray queries of Physics2D.
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/SplitWorlds.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace Kestrune::Engine {

namespace {

// RaycastAll lets an infinite distance through its checks; this cap keeps the far end of such a
// ray finite.
constexpr float kMaxRay = 1e5f;

// Box2D gives the user data of a fixture only through a non-const fixture.
Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

/// Creation order, then one entry per collider.
void SortUnique(std::vector<Collider2D*>& list) {
    // Sorting by ID puts the entries of one collider side by side, which std::unique needs because
    // it drops only adjacent repeats. Sorting by address could change the order from run to run.
    std::sort(list.begin(), list.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

/// Every fixture whose fat box meets the box, in Box2D's tree order.
class BoxQuery final : public b2QueryCallback {
public:
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* fixture) override {
        found.push_back(fixture);
        return true;
    }
};

/// Every fixture the ray reaches that `accept` lets through; the world's ray cast
/// calls back once per shape child.
class RayQuery final : public b2RayCastCallback {
public:
    struct Hit {
        b2Fixture* fixture;
        b2Vec2 point, normal;
        float fraction;
    };
    explicit RayQuery(std::function<bool(const b2Fixture*)> accept) : _accept(std::move(accept)) {}
    std::vector<Hit> hits;

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        if (!_accept(fixture)) return -1.f; // as if it were not there
        hits.push_back({fixture, point, normal, fraction});
        return 1.f; // the whole ray: the caller sorts
    }

private:
    std::function<bool(const b2Fixture*)> _accept;
};

} // namespace

// Overlap and ray queries share this filter. A split-layer body passes the last test too, since
// its one Box2D body is the record's `body`, whichever world holds it.
bool Physics2D::Queryable(const b2Fixture* fixture, std::uint16_t layerMask) const {
    const Collider2D* c = ColliderOf(fixture);
    // A collider of category 0x0004 is dropped by mask 0x0003 (the AND is 0) and kept by 0x0006.
    // `_body` must be tested here because the last line reads through it.
    if (!c || !c->_body || (c->_category & layerMask) == 0) return false;
    if (fixture->IsSensor() && !queriesHitTriggers) return false;
    // Static and kinematic bodies have a copy in every split world; only the
    // first world's body answers for them.
    return fixture->GetBody() == c->_body->body;
}

// The broad phase of each world yields candidates by bounding box, then the exact test decides.
// Only child 0 of `shape` is used, so pass a shape with a single child, such as a circle or a
// polygon.
std::vector<Collider2D*> Physics2D::Overlapping(const b2Shape& shape, const b2Transform& xf,
                                                std::uint16_t layerMask) const {
    std::vector<Collider2D*> out;
    b2AABB box;
    shape.ComputeAABB(&box, xf, 0);
    for (const auto& world : _worlds->all()) {
        BoxQuery q;
        world->QueryAABB(&q, box);
        for (b2Fixture* f : q.found) {
            if (!Queryable(f, layerMask)) continue;
            const b2Shape* other = f->GetShape();
            const b2Transform& otherXf = f->GetBody()->GetTransform();
            for (int child = 0; child < other->GetChildCount(); ++child) {
                if (b2TestOverlap(&shape, 0, other, child, xf, otherXf)) {
                    out.push_back(ColliderOf(f));
                    // One overlapping child, such as one edge of a chain, is enough for this
                    // fixture. A collider with several overlapping fixtures still enters `out`
                    // more than once, until SortUnique.
                    break;
                }
            }
        }
    }
    SortUnique(out);
    return out;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, std::uint16_t layerMask) const {
    std::vector<Collider2D*> out;
    const b2Vec2 p(point.x, point.y);
    if (!p.IsValid()) return out;
    b2AABB box;
    box.lowerBound = p;
    box.upperBound = p;
    for (const auto& world : _worlds->all()) {
        BoxQuery q;
        world->QueryAABB(&q, box);
        // The tree holds enlarged boxes, so TestPoint must confirm each candidate. Edge and chain
        // shapes contain no point and are never found this way.
        for (b2Fixture* f : q.found)
            if (Queryable(f, layerMask) && f->TestPoint(p)) out.push_back(ColliderOf(f));
    }
    SortUnique(out);
    return out;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, std::uint16_t layerMask) const {
    // The lowest ID is known only after all worlds were searched, so this costs as much as the
    // full list.
    auto all = OverlapPointAll(point, layerMask);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 center, float radius, std::uint16_t layerMask) const {
    b2CircleShape circle;
    circle.m_radius = radius;
    const b2Vec2 c(center.x, center.y);
    if (!(radius > 0.f) || !std::isfinite(radius) || !c.IsValid()) return {};
    b2Transform xf;
    xf.Set(c, 0.f);
    return Overlapping(circle, xf, layerMask);
}

Collider2D* Physics2D::OverlapCircle(Vector2 center, float radius, std::uint16_t layerMask) const {
    auto all = OverlapCircleAll(center, radius, layerMask);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vector2 center, Vector2 size, float angle,
                                                  std::uint16_t layerMask) const {
    const b2Vec2 c(center.x, center.y);
    if (!(size.x > 0.f) || !(size.y > 0.f) || !std::isfinite(size.x) || !std::isfinite(size.y) ||
        !std::isfinite(angle) || !c.IsValid())
        return {};
    b2PolygonShape box;
    // SetAsBox takes half extents: a size of (4, 2) becomes 2 and 1.
    box.SetAsBox(size.x * 0.5f, size.y * 0.5f);
    b2Transform xf;
    xf.Set(c, angle * Mathf::Deg2Rad);
    return Overlapping(box, xf, layerMask);
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                std::uint16_t layerMask) const {
    std::vector<RaycastHit2D> out;
    const float length = direction.Length();
    const b2Vec2 from(origin.x, origin.y);
    // Infinity is accepted for `distance` alone, since the cap below shortens it. A zero direction
    // has to leave here, before the division by `length`.
    if (!(length > 0.f) || !std::isfinite(length) || !(distance > 0.f) || std::isnan(distance) || !from.IsValid())
        return out;
    const float reach = std::min(distance, kMaxRay);
    // Direction (3, 4) has length 5, so a reach of 10 ends the ray at the origin plus (6, 8).
    const b2Vec2 to(origin.x + direction.x / length * reach, origin.y + direction.y / length * reach);
    RayQuery q([&](const b2Fixture* f) { return Queryable(f, layerMask); });
    // One callback gathers the hits of all worlds. Their fractions can be compared because each
    // world casts the same segment.
    for (const auto& world : _worlds->all()) world->RayCast(&q, from, to);
    // Nearest first; a collider of several shapes counts at its nearest one.
    std::stable_sort(q.hits.begin(), q.hits.end(),
                     [](const RayQuery::Hit& a, const RayQuery::Hit& b) { return a.fraction < b.fraction; });
    for (const auto& h : q.hits) {
        Collider2D* c = ColliderOf(h.fixture);
        if (std::any_of(out.begin(), out.end(), [c](const RaycastHit2D& x) { return x.collider == c; })) continue;
        // The fraction is of the capped reach: 0.25 of a 10 m ray is 2.5 m, and 0.5 of an infinite
        // one is 50 km.
        out.push_back({c, {h.point.x, h.point.y}, {h.normal.x, h.normal.y}, h.fraction * reach, h.fraction});
    }
    return out;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, std::uint16_t layerMask) const {
    // Gathers and sorts every hit instead of stopping at the closest. With none, the default hit
    // has a null collider and tests false.
    std::vector<RaycastHit2D> all = RaycastAll(origin, direction, distance, layerMask);
    return all.empty() ? RaycastHit2D{} : all.front();
}

} // namespace Kestrune::Engine
