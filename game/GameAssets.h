#pragma once
#include "engine/core/Math.h"
#include "engine/core/Prefab.h"

#include <string>
#include <vector>

namespace Kestrune::Game {

/// Collision layers of the field. Balls meet everything, each other included.
namespace Layers {
constexpr std::uint16_t Field = 0x0001;
constexpr std::uint16_t Ball = 0x0002;
constexpr std::uint16_t BallMask = 0xFFFF;
/// For measurements only: balls that pass through each other.
constexpr std::uint16_t BallMaskWithoutBalls = 0xFFFF & ~Ball;
} // namespace Layers

/// Sizes of the field in world units (metres): the screen is 10.8 x 19.2.
namespace Field {
constexpr float HalfWidth = 5.4f;
constexpr float HalfHeight = 9.6f;
constexpr float BallRadius = 0.14f;
constexpr float FloorY = -7.2f;
/// The walls' faces toward the field.
constexpr float WallInner = HalfWidth - 0.1f;
/// The dome over the field: a half circle, upright at its ends, set in from the
/// walls a little so that a ball rising along it does not rub a wall.
constexpr Engine::Vector2 DomeCenter{0.f, 3.6f};
constexpr float DomeRadius = WallInner - 0.05f;
/// Where balls are launched: under the dome's left end, on the circle that a
/// ball's centre follows along the dome's face (its radius less the ball's and
/// Box2D's skin of 0.01 m), a centimetre inside it, so that a rising ball meets
/// the dome at a few degrees, far too gently for a bounce, and then rides it.
constexpr Engine::Vector2 Launcher{-(DomeRadius - 0.01f - BallRadius) + 0.01f, 3.4f};
/// The solid pieces of the bottom row that balls ride (left to right); between and
/// beside them are the exits and the cup, where balls may go down.
struct Span {
    float from, to, top, bottom;
};
constexpr Span Floors[] = {{-4.3f, -1.0f, FloorY, FloorY - 0.3f}, {0.80f, 0.92f, FloorY + 0.4f, FloorY - 0.3f}, {0.9f, 4.2f, FloorY, FloorY - 0.3f}};
} // namespace Field

/// One pin-group layout as a designer writes it (assets/content/pin_groups/*.json),
/// in reference pixels local to the group.
struct PinGroupLayout {
    struct Zone {
        float x, y, w, h;
    };
    struct MovingPin {
        float x, y, w, h;
    };
    struct Wheel {
        float x, y, radius;
        int spokes;
    };
    std::string name;
    float pinRadius = 9.f;
    std::vector<Zone> zones;
    std::vector<Engine::Vector2> pins;
    std::vector<MovingPin> movePins;
    std::vector<Wheel> wheels;
};

/// Parses one layout; false (with an error line) when the text is not a layout.
bool ParsePinGroupLayout(const std::string& json, PinGroupLayout& out);

/// The game's templates, made once per process (they outlive scene reloads, since
/// the effect manager of the first scene keeps using them).
class GameAssets {
public:
    static GameAssets& Get();

    Engine::Prefab ball;
    Engine::Prefab floatingText;
    Engine::Prefab ballOutEffect;
    std::vector<Engine::Prefab> pinGroups;
    std::vector<Engine::Vector2> slots;

private:
    GameAssets();
    void LoadLayouts();
};

} // namespace Kestrune::Game
