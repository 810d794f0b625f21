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
/// The ball: its mass sets how far the launch impulses carry it along the dome.
constexpr float BallMass = 0.884f;
constexpr float BallFriction = 0.2f;
constexpr float BallBounciness = 0.15f;
constexpr float BallAngularDrag = 0.5f;
/// Where balls are launched: low on the left wall, so that a ball rises a good
/// way before it meets the dome and reaches it with a speed that varies far more
/// over the gauge than the launch does. It rises on the circle that a ball's
/// centre follows along the dome's face (its radius less the ball's and Box2D's
/// skin of 0.01 m), a centimetre inside it, so that it meets the dome at a few
/// degrees, far too gently for a bounce, and then rides it.
constexpr float LaunchY = 0.3f;
constexpr Engine::Vector2 Launcher{-(DomeRadius - 0.01f - BallRadius) + 0.01f, LaunchY};
/// The launch tube: a thin wall beside the left wall from under the launcher to
/// just below the dome, so that falling balls keep out of a rising ball's way.
/// Its face toward the field.
constexpr float TubeFace = -4.82f;
constexpr float TubeWidth = 0.06f;
constexpr float TubeBottom = LaunchY - 0.45f;
constexpr float TubeTop = 3.3f;
/// The solid pieces of the bottom row that balls ride; between them are the
/// exits, and at the right wall the cup, where balls may go down.
struct Span {
    float from, to, top, bottom;
};
/// The bottom row, left to right: a gutter of floor pieces from the left wall
/// with narrow exits between them, the cup, a ramp from the right end down
/// into it, and a narrow exit at the wall. A floor sends a ball right at 5 m/s,
/// fast enough to hop a gap, so whatever lands on the gutter rolls on into the
/// cup, and a ball that drops straight into a gap is lost. Neither end slides
/// balls into an exit: the gutter starts at the left wall, and the ramp rolls
/// what lands on it into the cup.
constexpr int GutterPieces = 9;
constexpr float GutterPeriod = 0.9f;
constexpr float GutterPiece = 0.38f;
constexpr float GutterFrom = -WallInner;
constexpr float CupFrom = GutterFrom + GutterPeriod * (GutterPieces - 1) + GutterPiece;
constexpr float CupTo = CupFrom + 1.2f;
/// The right exit: just wide enough for a ball, so that it takes only a ball that
/// comes down right along the wall, whose push keeps most of them off it.
constexpr float ExitRightFrom = WallInner - 0.34f;
/// The ramp from the right exit down to the cup: its top rises by this much.
constexpr float RampRise = 0.3f;
constexpr std::array<Span, GutterPieces> Floors = [] {
    std::array<Span, GutterPieces> all{};
    for (int i = 0; i < GutterPieces; ++i) {
        const float from = GutterFrom + GutterPeriod * static_cast<float>(i);
        all[static_cast<std::size_t>(i)] = {from, from + GutterPiece, FloorY, FloorY - 0.3f};
    }
    return all;
}();
/// The height, just over the top row of pins, at which a launched ball has come
/// down into the pin field: the
/// aiming cue's marker and the reach measurements use it.
constexpr float LandingY = 3.45f;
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
    /// A sweeping pin's bounds are on its local x; it sits on a track this far
    /// right of the group's centre, so that they lie the same way in from either wall.
    static constexpr float kTrackShift = 65.f;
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
    std::vector<Engine::Vector2> slots;

private:
    template <class, Engine::ContextScope>
    friend class Engine::ContextLocal; // one per environment, made by Get()
    GameAssets();
    void LoadLayouts();
};

} // namespace Kestrune::Game
