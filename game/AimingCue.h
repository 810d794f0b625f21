#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/ScratchWorld.h"

#include <memory>
#include <vector>

namespace Kestrune::Engine {
class Collider2D;
class GameObject;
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
    /// Physics steps of the scratch world per frame: a path takes a few frames,
    /// so the frame's cost stays small; until it is done the nearest path made shows.
    static constexpr int kStepsPerFrame = 24;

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
    /// The path of the step nearest this value among those made, if any (null).
    const Path* NearestMade(float gaugeValue) const;
    /// Forgets every path made, so that they are made again a frame at a time
    /// (the benchmark keeps the simulation running this way).
    void ClearPaths();
    bool showing() const { return _showing; }

private:
    /// The path being made: which step, how far.
    struct Job {
        int step = -1;
        Path path;
        bool rode = false;
        int stepsDone = 0;
    };
    void StartJob(int step);
    /// Runs the job for up to `budget` physics steps; true once its path is made.
    bool Advance(int budget);
    void Show(const Path& path);
    void Hide();
    void HintLitZone();

    std::unique_ptr<Engine::ScratchWorld> _world; ///< the still shapes, made once
    std::vector<Path> _paths;
    std::vector<bool> _made;
    std::vector<Engine::SpriteRenderer*> _dots;
    Engine::GameObject* _ring = nullptr;
    Engine::GameObject* _tick = nullptr;
    Engine::Ref<ZoneLabel> _aimed;
    Job _job;
    bool _showing = false;
};

} // namespace Kestrune::Game
