/*
 * Gives the engine its small float value types for 2D and 3D vectors and colours, with a few
 * scalar helpers beside them. The binary operators return new values and only += changes its left
 * side. A Vector2 turns into a Vector3 implicitly, while the way back drops z and so has to be
 * asked for with xy().
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace Kestrune::Engine {

struct Vector2 {
    float x = 0.f, y = 0.f;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // There is no check for zero here: s must be non-zero for a finite result, so Transform::up
    // tests the length before dividing.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    // Compares the floats exactly, without a tolerance, so values that differ only by rounding are
    // unequal.
    constexpr bool operator==(const Vector2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    static constexpr Vector2 Up() { return {0.f, 1.f}; }
    static constexpr Vector2 Down() { return {0.f, -1.f}; }
    static constexpr Vector2 Right() { return {1.f, 0.f}; }
};

struct Vector3 {
    float x = 0.f, y = 0.f, z = 0.f;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0.f) : x(x_), y(y_), z(z_) {}
    // Deliberately not explicit: a Vector2 can be passed where a Vector3 is expected and lands on
    // z = 0.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.f) {}
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;
    constexpr Vector2 xy() const { return {x, y}; }
    static constexpr Vector3 One() { return {1.f, 1.f, 1.f}; }
};

/// A colour of four floats, each nominally 0..1.
struct Color {
    float r = 0.f, g = 0.f, b = 0.f, a = 1.f;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    /// From 0xRRGGBB (alpha 1).
    static constexpr Color Hex(unsigned rgb, float alpha = 1.f) {
        // Each channel is shifted down, masked to 8 bits and divided by 255: 0xFF8000 gives r = 1,
        // g = 128/255 (about 0.502), b = 0. Bits above the lowest 24 are ignored.
        return {((rgb >> 16) & 0xFF) / 255.f, ((rgb >> 8) & 0xFF) / 255.f, (rgb & 0xFF) / 255.f, alpha};
    }
    static constexpr Color White() { return {1.f, 1.f, 1.f, 1.f}; }
    static constexpr Color Black() { return {0.f, 0.f, 0.f, 1.f}; }
    static constexpr Color Clear() { return {0.f, 0.f, 0.f, 0.f}; }
};

namespace Mathf {
constexpr float Deg2Rad = 3.14159265358979323846f / 180.f;
constexpr float Rad2Deg = 180.f / 3.14159265358979323846f;
// t is clamped, so the result never extrapolates: Lerp(2, 6, 0.25) is 3 and Lerp(2, 6, 1.5) stays
// at 6.
inline float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }
inline float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
} // namespace Mathf

} // namespace Kestrune::Engine
