#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <memory>
#include <vector>

namespace Kestrune::Engine {
class Collider2D;
class GameObject;
class ScratchWorld;
class Slider;
class SpriteRenderer;
} // namespace Kestrune::Engine

namespace Kestrune::Game {

class BallSpawner;
class ZoneLabel;

/// Where a launch at the gauge's power goes, shown while the player holds POWER:
/// a dotted arc from where the ball leaves the dome to where it comes down, and a
/// ring there. The paths come from a short simulation of one ball in a scratch
/// world that holds copies of the dome, the walls and the launch tube (the same
/// Box2D, ball and step as the real field), one per gauge step, kept once made.
///
/// It also tells the player what the layout rewards: a tick over the gauge marks
/// the power whose launch comes down over the lit buff zone, and the zone's label
/// lights up while the cue points at it.
class AimingCue : public Engine::Behaviour {
public:
    static constexpr int kSteps = 50; ///< gauge steps of 0.02
    static constexpr int kDots = 16;

    /// The still shapes a launch meets before it comes down (set by the scene).
    std::vector<const Engine::Collider2D*> shapes;
    Engine::Slider* gauge = nullptr;
    BallSpawner* spawner = nullptr;

    struct Path {
        std::vector<Engine::Vector2> points; ///< ball centres, one per physics step
        std::size_t leaves = 0;              ///< the first point off the dome
        Engine::Vector2 landing;             ///< where it comes down to Field::LandingY
    };

    ~AimingCue() override;
    void Start() override;
    void LateUpdate() override;

    /// The path at this gauge value (its step's, made now if need be).
    const Path& PathAt(float gaugeValue);
    /// Forgets every path made (the benchmark makes one each frame this way).
    void ClearPaths();
    bool showing() const { return _showing; }

private:
    Path Simulate(float gaugeValue);
    void Show(const Path& path);
    void Hide();
    void HintLitZone();

    std::vector<Path> _paths;
    std::vector<bool> _made;
    std::vector<Engine::SpriteRenderer*> _dots;
    Engine::GameObject* _ring = nullptr;
    Engine::GameObject* _tick = nullptr;
    Engine::Ref<ZoneLabel> _aimed;
    int _warm = 0; ///< paths made ahead of need, a few a frame, for the zone hint
    bool _showing = false;
};

} // namespace Kestrune::Game
