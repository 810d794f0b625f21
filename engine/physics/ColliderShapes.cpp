/*
 * Turns one collider's geometry into Box2D fixtures and takes them off again. The collider's own
 * BuildShapes emits circles, polygons, edges or chains into a sink, which checks each piece,
 * creates a fixture for a usable one and logs an error for the rest. Build and BuildCopy differ in
 * the frame they hand over and in whether the collider learns of its fixtures. The collider's
 * fixture list is the shared state: Build appends to it, Destroy and Forget empty it. Box2D
 * forbids creating or destroying fixtures while its world is stepping.
 */
#include "engine/physics/ColliderShapes.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/platform/Assert.h"
#include "engine/platform/Log.h"

#include <box2d/box2d.h>

#include <cmath>
#include <vector>

namespace Kestrune::Engine {

namespace {

/// Maps the object's local units to the body's frame: the owner's world position
/// and rotation without its scale (a Box2D body has no scale; its shapes carry it).
Affine2D ToBodyFrame(const PhysicsBody& b, const Transform& shapeTransform) {
    const Transform& owner = b.owner->transform;
    Affine2D world = owner.WorldMatrix();
    // Only the scale is left out of the frame, so it stays in the result: with an unrotated owner
    // at x = 10 and scale 2, its local point (1, 0) is at world x = 12 and comes out as (2, 0).
    Affine2D frame = Affine2D::TRS({world.tx, world.ty}, owner.rotation(), {1.f, 1.f});
    return frame.Inverse() * shapeTransform.WorldMatrix();
}

/// Turns the pieces of one collider into fixtures of its body.
class FixtureSink final : public ColliderShapeSink {
public:
    FixtureSink(b2Body* body, Collider2D* collider, const b2FixtureDef& def, std::vector<b2Fixture*>& out)
        : _body(body), _collider(collider), _def(def), _out(out) {}

    void Circle(Vector2 center, float radius) override {
        // Written as a negation so that a NaN radius fails too.
        if (!(radius > 0.f) || !std::isfinite(radius) || !std::isfinite(center.x) || !std::isfinite(center.y)) {
            Reject("a circle needs a positive radius");
            return;
        }
        b2CircleShape shape;
        shape.m_p.Set(center.x, center.y);
        shape.m_radius = radius;
        Add(shape);
    }

    void Polygon(const Vector2* points, int count) override {
        // Box2D asserts (or, in a release build, silently makes a 2 x 2 box) on a
        // polygon it cannot use; reject those here with a line that names the object.
        b2Vec2 v[b2_maxPolygonVertices];
        int n = 0;
        // Stops at a full array; the test on `count` below then rejects the piece instead of
        // cutting it short.
        for (int i = 0; i < count && n < b2_maxPolygonVertices; ++i) {
            b2Vec2 p(points[i].x, points[i].y);
            if (!p.IsValid()) {
                Reject("a polygon point is not a number");
                return;
            }
            bool unique = true;
            for (int j = 0; j < n && unique; ++j)
                unique = b2DistanceSquared(p, v[j]) > 0.25f * b2_linearSlop * b2_linearSlop;
            if (unique) v[n++] = p;
        }
        // Twice the signed area: a unit square gives 2 or -2 depending on its winding, three
        // points on a line give 0.
        float area2 = 0.f;
        for (int i = 0; i < n; ++i) area2 += b2Cross(v[i], v[(i + 1) % n]);
        if (count > b2_maxPolygonVertices || n < 3 || std::fabs(area2) <= 2.f * b2_epsilon) {
            Reject("a polygon piece is degenerate or has too many points");
            return;
        }
        b2PolygonShape shape;
        shape.Set(v, n);
        Add(shape);
    }

    void Edge(Vector2 a, Vector2 b) override {
        b2Vec2 p1(a.x, a.y), p2(b.x, b.y);
        if (!p1.IsValid() || !p2.IsValid() || b2DistanceSquared(p1, p2) <= b2_linearSlop * b2_linearSlop) {
            Reject("an edge is shorter than the linear slop");
            return;
        }
        b2EdgeShape shape;
        shape.SetTwoSided(p1, p2);
        Add(shape);
    }

    void Chain(const Vector2* points, int count, bool loop) override {
        std::vector<b2Vec2> v;
        v.reserve(static_cast<std::size_t>(std::max(count, 0)));
        // Unlike in Polygon, close points are not merged: one bad point drops the whole chain.
        for (int i = 0; i < count; ++i) {
            b2Vec2 p(points[i].x, points[i].y);
            // Box2D asserts on a chain with points too close together.
            if (!p.IsValid() || (!v.empty() && b2DistanceSquared(p, v.back()) <= b2_linearSlop * b2_linearSlop)) {
                Reject("a chain point is not a number or too close to the one before");
                return;
            }
            v.push_back(p);
        }
        // CreateLoop joins the last point to the first itself, so a repeated closing point must
        // go. A, B, A shrinks to two points and is then rejected.
        if (loop && v.size() >= 3 && b2DistanceSquared(v.front(), v.back()) <= b2_linearSlop * b2_linearSlop)
            v.pop_back();
        const std::size_t need = loop ? 3 : 2;
        if (v.size() < need) {
            Reject("a chain needs more distinct points");
            return;
        }
        b2ChainShape shape;
        if (loop) {
            shape.CreateLoop(v.data(), static_cast<int32>(v.size()));
        } else {
            // Ghost points straight on past each end, so the ends are as smooth as the joints.
            const b2Vec2 before = v.front() + (v.front() - v[1]);
            // For points (0, 0) and (1, 0), `before` is (-1, 0) and `after` is (2, 0).
            const b2Vec2 after = v.back() + (v.back() - v[v.size() - 2]);
            shape.CreateChain(v.data(), static_cast<int32>(v.size()), before, after);
        }
        Add(shape);
    }

private:
    void Add(const b2Shape& shape) {
        // CreateFixture clones the shape, so pointing at the caller's local one is enough.
        b2FixtureDef def = _def;
        def.shape = &shape;
        _out.push_back(_body->CreateFixture(&def));
    }
    void Reject(const char* why) {
        Log::Error("[Collider2D] " + _collider->gameObject()->name + ": " + why + "; that piece is left out");
    }

    b2Body* _body;
    Collider2D* _collider;
    const b2FixtureDef& _def;
    std::vector<b2Fixture*>& _out;
};

} // namespace

void ColliderShapes::Build(Collider2D* c, b2Body* target) {
    PhysicsBody* b = c->_body;
    KESTRUNE_ASSERT(b && target, "fixtures are built on the body of an attached collider");
    b2FixtureDef def;
    // Unit density: the fixtures give the body's mass distribution, Physics2D its mass.
    def.density = c->_isTrigger ? 0.f : 1.f;
    def.friction = c->_friction;
    def.restitution = c->_bounciness;
    def.isSensor = c->_isTrigger;
    def.filter.categoryBits = c->_category;
    def.filter.maskBits = c->_mask;
    // ContactTracker gets from a fixture back to its collider through this pointer.
    def.userData.pointer = reinterpret_cast<uintptr_t>(c);
    FixtureSink sink(target, c, def, c->_fixtures);
    c->BuildShapes(ToBodyFrame(*b, c->transform()), sink);
}

void ColliderShapes::BuildCopy(const Collider2D& c, b2Body* target) {
    // User data stays null, so ContactTracker ignores these fixtures, and isSensor stays false, so
    // even a trigger's copy is solid.
    b2FixtureDef def;
    def.density = 0.f;
    def.friction = c._friction;
    def.restitution = c._bounciness;
    def.filter.categoryBits = c._category;
    def.filter.maskBits = c._mask;
    std::vector<b2Fixture*> made;
    FixtureSink sink(target, const_cast<Collider2D*>(&c), def, made);
    c.BuildShapes(c.transform().WorldMatrix(), sink);
}

void ColliderShapes::Forget(Collider2D* c) { c->_fixtures.clear(); }

void ColliderShapes::Destroy(Collider2D* c) {
    // The list may span several bodies, so each fixture is asked for its own.
    for (b2Fixture* f : c->_fixtures) f->GetBody()->DestroyFixture(f);
    c->_fixtures.clear();
}

} // namespace Kestrune::Engine
