#pragma once
#include "engine/core/Math.h"

namespace Kestrune::Engine {

class GameObject;

/// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine2D {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2D operator*(const Affine2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine2D Inverse() const;
    static Affine2D TRS(Vector2 t, float degrees, Vector2 s);
};

/// Position, z rotation (degrees) and scale of a game object, relative to its parent.
/// World values are derived through the parent chain on each read.
class Transform {
public:
    explicit Transform(GameObject* owner) : _owner(owner) {}

    Vector3 localPosition{};
    float localRotation = 0.f; ///< degrees about z
    Vector3 localScale = Vector3::One();

    GameObject* gameObject() const { return _owner; }
    Transform* parent() const;

    Vector3 position() const;
    void SetPosition(Vector3 world);
    /// World z rotation in degrees.
    float rotation() const;
    void SetRotation(float worldDegrees);
    /// Moves by a world-space offset.
    void Translate(Vector3 worldDelta);
    /// Rotates about the object's own z axis.
    void Rotate(float degrees) { localRotation += degrees; }
    /// The object's up axis in world space (unit length).
    Vector2 up() const;
    Vector2 right() const;
    /// World scale, as a product of the chain's scales.
    Vector2 lossyScale() const;

    Affine2D LocalMatrix() const;
    Affine2D WorldMatrix() const;
    Vector2 TransformPoint(Vector2 local) const { return WorldMatrix().Apply(local); }
    Vector2 InverseTransformPoint(Vector2 world) const { return WorldMatrix().Inverse().Apply(world); }
    float WorldZ() const;

private:
    GameObject* _owner;
};

} // namespace Kestrune::Engine
