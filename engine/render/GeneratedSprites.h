#pragma once
#include "engine/render/Sprite.h"

#include <functional>
#include <memory>
#include <string>

namespace Kestrune::Engine {

/// The game's art, drawn by code at start-up so the package needs no image files:
/// white shapes that renderers and images tint. Each is made once and cached by
/// name. Every generated sprite is 1 world unit across at scale 1 (its pixels per
/// unit equal its width), so a transform scale of d gives a shape d units wide.
class GeneratedSprites {
public:
    static constexpr const char* Circle = "Circle";           ///< anti-aliased disc
    static constexpr const char* Ring = "Ring";               ///< anti-aliased ring, 12 % thick
    static constexpr const char* RoundedRect = "RoundedRect"; ///< rounded square with a 9-slice border
    /// the rounded square's outline (a focus ring), 5.5 of its 64 pixels thick, sliced like it
    static constexpr const char* RoundedOutline = "RoundedOutline";
    static constexpr const char* Glow = "Glow";     ///< soft radial glow, fading to the edge
    static constexpr const char* Square = "Square"; ///< plain white square

    /// The sprite of that name, made on first use; null with an error line for an
    /// unknown name.
    static std::shared_ptr<Sprite> Get(const std::string& name);
    /// Adds or replaces a named sprite (the game's own generated art).
    static void Register(const std::string& name, std::shared_ptr<Sprite> sprite);
    /// Makes every built-in sprite now (the render system calls it at start-up).
    static void Prewarm();

    /// A white w x h texture whose alpha is `coverage(x, y)` (clamped to 0..1) at each
    /// pixel centre, clamped and bilinear. Transparent pixels stay white, so linear
    /// filtering never darkens the edges. The base of every generated sprite.
    static std::shared_ptr<Texture2D> Shape(int w, int h, const std::function<float(float, float)>& coverage);

    // The generators, for other sizes.
    static std::shared_ptr<Sprite> MakeCircle(int diameter);
    static std::shared_ptr<Sprite> MakeRing(int diameter, float thickness);
    static std::shared_ptr<Sprite> MakeRoundedRect(int size, int radius);
    static std::shared_ptr<Sprite> MakeRoundedOutline(int size, int radius, float thickness);
    static std::shared_ptr<Sprite> MakeGlow(int diameter);
    static std::shared_ptr<Sprite> MakeSquare(int size);
};

} // namespace Kestrune::Engine
