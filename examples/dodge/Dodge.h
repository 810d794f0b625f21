#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

namespace Kestrune::Engine {
class GameObject;
class Text;
} // namespace Kestrune::Engine

namespace Dodge {

struct DodgeState;

/// The game scene's controller: a square on five lanes at the bottom, moved by the
/// pointer (held, it follows) or the keys (Left/Right, A/D); blocks drop on random
/// lanes at the pace of the "Speeds" table. A block that passes scores 1, one that
/// hits takes a life; the last life ends the run (its score and the best go to the
/// profile's game section and to analytics) and the next run starts. With
/// `autoplay` it steers by itself through the pointer, to the lane whose next block
/// is furthest away.
class Dodge : public Kestrune::Engine::Behaviour {
public:
    DodgeState* state = nullptr; ///< the run's (the app state's), which outlives the scene
    Kestrune::Engine::Text* scoreText = nullptr;
    Kestrune::Engine::Text* bestText = nullptr;

    void Start() override;
    void Update() override;

    static constexpr int kLanes = 5;
    static float LaneX(int lane) { return (static_cast<float>(lane) - 2.f) * 2.f; }

private:
    struct Block {
        Kestrune::Engine::GameObject* object;
        int lane;
        float y;
    };
    void Steer();
    void AutoSteer();
    void Drop();
    void EndRun();
    void Show();

    std::vector<Block> _blocks;
    Kestrune::Engine::GameObject* _player = nullptr;
    int _lane = 2;
    float _x = 0.f;
    float _elapsed = 0.f;
    float _untilDrop = 1.f;
};

} // namespace Dodge
