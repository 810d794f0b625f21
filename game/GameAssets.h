#pragma once
#include "engine/platform/HostContext.h"
#include "engine/core/Math.h"
#include "engine/core/Prefab.h"

#include <string>
#include <vector>

namespace Kestrune::Game {

/// Collision layers of the field. Balls do not meet each other (see the frame-cost
/// measurements in the notes); everything else meets balls.
namespace Layers {
constexpr std::uint16_t Field = 0x0001;
constexpr std::uint16_t Ball = 0x0002;
constexpr std::uint16_t BallMask = 0xFFFF & ~Ball;
} // namespace Layers

/// Sizes of the field in world units (metres): the screen is 10.8 x 19.2.
namespace Field {
constexpr float HalfWidth = 5.4f;
constexpr float HalfHeight = 9.6f;
constexpr float BallRadius = 0.14f;
constexpr float FloorY = -7.2f;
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
    template <class, Engine::ContextScope>
    friend class Engine::ContextLocal; // one per environment, made by Get()
    GameAssets();
    void LoadLayouts();
};

} // namespace Kestrune::Game
