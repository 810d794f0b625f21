#pragma once
#include "engine/core/Math.h"
#include "engine/core/Prefab.h"
#include "engine/platform/HostContext.h"

#include <array>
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
/// The walls' faces toward the field, and their lower ends: below those is the
/// strip that takes every ball out.
constexpr float WallInner = HalfWidth - 0.1f;
constexpr float WallBottom = -8.0f;
/// The dome over the field: a half circle, upright at its ends, set in from the
/// walls a little so that a ball rising along it does not rub a wall.
constexpr Engine::Vector2 DomeCenter{0.f, 3.6f};
constexpr float DomeRadius = WallInner - 0.05f;
/// Where balls are launched: under the dome's left end, on the circle that a
/// ball's centre follows along the dome's face (its radius less the ball's and
/// Box2D's skin of 0.01 m), a centimetre inside it, so that a rising ball meets
/// the dome at a few degrees, far too gently for a bounce, and then rides it.
constexpr Engine::Vector2 Launcher{-(DomeRadius - 0.01f - BallRadius) + 0.01f, 3.4f};
/// Height of the row of turnstiles under the dome (GameAssets::gate).
constexpr float GateY = 4.25f;
/// The solid pieces of the bottom row that balls ride; between and beside them
/// are the exits and the cup, where balls may go down.
struct Span {
    float from, to, top, bottom;
};
/// The bottom row, left to right: a gutter of floor pieces with narrow exits
/// between them, the cup, its post, a last floor piece and the right exit. A floor
/// sends a ball right at 5 m/s, fast enough to hop a gap, so whatever lands on
/// the gutter rolls on into the cup, and a ball that drops straight into a gap is
/// lost: the share of gap along the row is the share of balls lost, wherever they
/// come down, and the gauge's worth is left to the pin groups.
constexpr int GutterPieces = 9;
constexpr float GutterPeriod = 0.9f;
constexpr float GutterPiece = 0.38f;
/// A gap at the left wall as between pieces, so that the wall is no safe way down.
constexpr float GutterFrom = -WallInner + (GutterPeriod - GutterPiece);
constexpr float CupFrom = GutterFrom + GutterPeriod * (GutterPieces - 1) + GutterPiece;
constexpr float CupTo = CupFrom + 1.2f;
/// The post between the cup and the last floor piece, standing above the floor.
constexpr Span CupPost{CupTo, CupTo + 0.12f, FloorY + 0.2f, FloorY - 0.3f};
/// Carries balls right into the right exit.
constexpr Span FloorRight{CupTo + 0.1f, WallInner - 0.6f, FloorY, FloorY - 0.3f};
constexpr float ExitRightFrom = FloorRight.to + 0.1f;
constexpr std::array<Span, GutterPieces + 2> Floors = [] {
    std::array<Span, GutterPieces + 2> all{};
    for (int i = 0; i < GutterPieces; ++i) {
        const float from = GutterFrom + GutterPeriod * static_cast<float>(i);
        all[static_cast<std::size_t>(i)] = {from, from + GutterPiece, FloorY, FloorY - 0.3f};
    }
    all[GutterPieces] = CupPost;
    all[GutterPieces + 1] = FloorRight;
    return all;
}();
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

/// The row of turnstiles under the dome (GameAssets::gate), in the same units.
PinGroupLayout GateLayout();

/// Parses one layout; false (with an error line) when the text is not a layout, or
/// (with a line naming `file` and the field for each fault) when a number is not
/// finite, a position lies far outside the field, a size is not positive or there
/// are implausibly many of something: Box2D asserts on such values, and a layout
/// made of thousands of pieces would never let a game end.
bool ParsePinGroupLayout(const std::string& json, PinGroupLayout& out, const std::string& file = "pin-group layout");

/// The limits a content file is checked against, in reference pixels (the field
/// is 1080 x 1920 of them, centred on 0): generous, so that a redesigned field
/// fits, and far from what would break the physics or the game's pace.
namespace ContentLimits {
inline constexpr float MaxX = 2160.f;
inline constexpr float MaxY = 3840.f;
inline constexpr float MaxSize = 2160.f;
inline constexpr std::size_t MaxZones = 64;
inline constexpr std::size_t MaxPins = 2000;
inline constexpr std::size_t MaxMovingPins = 200;
inline constexpr std::size_t MaxWheels = 64;
inline constexpr std::size_t MaxTemplates = 64;
inline constexpr std::size_t MaxSlots = 256;
} // namespace ContentLimits

/// The game's templates, made once per process (they outlive scene reloads, since
/// the effect manager of the first scene keeps using them).
class GameAssets {
public:
    static GameAssets& Get();

    Engine::Prefab ball;
    Engine::Prefab floatingText;
    Engine::Prefab ballOutEffect;
    std::vector<Engine::Prefab> pinGroups;
    /// The row of turnstiles between the dome and the pin groups, in the same
    /// reference pixels: every ball that comes down from the dome meets one, and
    /// where it goes on depends on how far the turnstile has turned, so balls
    /// launched alike spread a little instead of all taking one path.
    Engine::Prefab gate;
    std::vector<Engine::Vector2> slots;

private:
    template <class, Engine::ContextScope>
    friend class Engine::ContextLocal; // one per environment, made by Get()
    GameAssets();
    void LoadLayouts();
};

} // namespace Kestrune::Game
