/*
 * Converts between local and world placement. Points in x and y go through 2D matrices, while z,
 * rotation and scale are each accumulated separately up the parent chain. The setters undo the
 * parent's share and store only local values, so moving a parent later carries its children along.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

namespace Kestrune::Engine {

Affine2D Affine2D::Inverse() const {
    float det = a * d - b * c;
    // A zero determinant, as from a zero scale, has no inverse; the identity is returned instead
    // of dividing by zero.
    if (det == 0.f) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The translation is the negated offset sent through the inverted linear part: x' = 2x + 3
    // inverts to x = 0.5x' - 1.5.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine2D Affine2D::TRS(Vector2 t, float degrees, Vector2 s) {
    float r = degrees * Mathf::Deg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    // Scales first, then rotates, then translates: with 90 degrees and scale (2, 1), the point (1,
    // 0) goes to (0, 2) plus t.
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
}

Transform* Transform::parent() const {
    GameObject* p = _owner ? _owner->parent() : nullptr;
    return p ? &p->transform : nullptr;
}

Affine2D Transform::LocalMatrix() const { return Affine2D::TRS(localPosition.xy(), localRotation, localScale.xy()); }

Affine2D Transform::WorldMatrix() const {
    Affine2D m = LocalMatrix();
    // Each ancestor multiplies from the left, so the innermost transform is applied to the point
    // first.
    for (Transform* p = parent(); p; p = p->parent()) m = p->LocalMatrix() * m;
    return m;
}

float Transform::WorldZ() const {
    float z = localPosition.z;
    for (Transform* p = parent(); p; p = p->parent()) z = p->localPosition.z + z * p->localScale.z;
    return z;
}

Vector3 Transform::position() const {
    Transform* p = parent();
    if (!p) return localPosition;
    Vector2 w = p->WorldMatrix().Apply(localPosition.xy());
    return {w.x, w.y, WorldZ()};
}

void Transform::SetPosition(Vector3 world) {
    Transform* p = parent();
    if (!p) {
        localPosition = world;
        return;
    }
    Vector2 l = p->WorldMatrix().Inverse().Apply(world.xy());
    // World z is the parent's world z plus local z through the chain's z scales
    // (see WorldZ); undo both.
    float zScale = 1.f;
    for (Transform* q = p; q; q = q->parent()) zScale *= q->localScale.z;
    float dz = world.z - p->WorldZ();
    // With one parent at z 1 and z scale 2, world z 7 gives (7 - 1) / 2 = 3, which WorldZ turns
    // back into 1 + 3 * 2 = 7. A zero scale skips the division.
    localPosition = {l.x, l.y, zScale != 0.f ? dz / zScale : dz};
}

float Transform::rotation() const {
    float r = localRotation;
    // A plain sum of angles: it isn't wrapped to 360 and takes no account of scales.
    for (Transform* p = parent(); p; p = p->parent()) r += p->localRotation;
    return r;
}

void Transform::SetRotation(float worldDegrees) {
    Transform* p = parent();
    localRotation = p ? worldDegrees - p->rotation() : worldDegrees;
}

void Transform::Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }

Vector2 Transform::up() const {
    Vector2 v = WorldMatrix().ApplyVector({0.f, 1.f});
    float len = v.Length();
    // A zero scale can collapse the axis to no length; the unrotated axis then stands in, avoiding
    // a division by zero.
    return len > 0.f ? v / len : Vector2{0.f, 1.f};
}

Vector2 Transform::right() const {
    Vector2 v = WorldMatrix().ApplyVector({1.f, 0.f});
    float len = v.Length();
    return len > 0.f ? v / len : Vector2{1.f, 0.f};
}

Vector2 Transform::lossyScale() const {
    Vector2 s = localScale.xy();
    // Multiplies per axis and ignores rotations between the levels.
    for (Transform* p = parent(); p; p = p->parent()) s = {s.x * p->localScale.x, s.y * p->localScale.y};
    return s;
}

} // namespace Kestrune::Engine
