#pragma once

namespace Kestrune::Engine {

/// Where a text block sits in its rectangle (UI text) or around its origin (world text).
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

/// 0, 0.5 or 1 across (left to right) and up (bottom to top) for an anchor.
inline float TextAnchorX(TextAnchor a) { return static_cast<int>(a) % 3 * 0.5f; }
inline float TextAnchorY(TextAnchor a) { return 1.f - static_cast<int>(a) / 3 * 0.5f; }

} // namespace Kestrune::Engine
