#pragma once
#include "engine/core/Math.h"
#include "engine/loop/HostSystem.h"
#include "game/GameAssets.h"

#include <unordered_map>
#include <vector>

namespace Kestrune::Engine {
class GameObject;
class RigidBody2D;
} // namespace Kestrune::Engine

namespace Kestrune::Game {

class BallBasic;

/// What a run showed about the field itself (balance runs, tests, the headless
/// summary): balls it failed to hold, balls that stood still, how crowded and how
/// fast it got, and which layout the points were scored on.
struct FieldReport {
    /// Balls removed by the 15 s rule.
    int timedOut = 0;
    /// Balls that left the field anywhere but through an exit, the cup or the strip
    /// below it: past a wall's inner face by a radius, or below a floor's top.
    int escaped = 0;
    /// Longest time, in seconds, that one ball in play moved slower than
    /// `FieldWatch::kStillSpeed`.
    double maxStill = 0.0;
    int peakBalls = 0;
    /// Pairs of balls that sank into each other deeper than half a radius, each
    /// counted once per contact, and the longest such contact, in seconds.
    int overlaps = 0;
    double longestOverlap = 0.0;
    /// Pushes the rest breaker gave.
    long long restPushes = 0;
    /// Metres per second.
    float peakSpeed = 0.f;

    /// By the template placed in the top slot, the one the launch comes down into.
    struct ByTemplate {
        int points = 0;
        int launches = 0;
        double seconds = 0.0; ///< of play (isGameStart)
    };
    std::vector<ByTemplate> byTemplate;
};

/// Watches the balls of the game scene after every physics step and at the end of
/// every frame, and keeps a FieldReport over the whole run (across scene reloads).
///
/// Add it to the host after the physics, so that each step it sees the world as
/// that step and its contacts left it:
///     host.AddSystem(&physics); ... host.AddSystem(&watch);
class FieldWatch : public Engine::HostSystem {
public:
    static constexpr float kStillSpeed = 0.05f;

    void FixedStep(float dt) override;
    void EndFrame() override;
    void BeforeSceneUnload() override;

    const FieldReport& report() const { return _report; }

private:
    struct Tracked {
        BallBasic* ball = nullptr; ///< valid until the end of the frame it is destroyed in
        Engine::RigidBody2D* body = nullptr;
        Engine::Vector2 last; ///< position after the step before
        double still = 0.0;
        bool escaped = false;
        const Field::Span* sunk = nullptr; ///< the floor it went below the top of, until it is back above
    };
    void Scan(float dt);
    void CountOverlaps(float dt);
    void CountPoints();
    FieldReport::ByTemplate& Top(int templateIndex);

    FieldReport _report;
    /// By object: an entry goes at the end of the frame its ball is destroyed in,
    /// before the object's memory can be reused.
    std::unordered_map<const Engine::GameObject*, Tracked> _balls;
    /// The balls of the last step by x, and the pairs that are deep in each other
    /// with how long they have been.
    std::vector<std::pair<Engine::Vector2, const Engine::GameObject*>> _byX;
    std::unordered_map<std::uint64_t, double> _deep, _deepNow;
    long long _pushBase = -1;
    int _lastPoint = 0;
    int _lastTop = -1;
    const void* _lastLayout = nullptr;
    const void* _scene = nullptr;
};

} // namespace Kestrune::Game
