#pragma once
#include "engine/core/GameObject.h"

#include <vector>

namespace Kestrune::Game {

/// A pin that sweeps left and right between two bounds of its local x while it
/// spins, reversing both at each bound; still while play is stopped.
class MovePin : public Engine::Behaviour {
public:
    float pinDir = -1.f;
    float pinRotDir = 1.f;
    int xMax = 300;
    int xMin = -430;
    float pinSpeed = 1.f;
    float pinRotSpeed = 150.f;

    void Start() override;
    void FixedUpdate() override { MovePinOperate(); }
    void MovePinOperate();
};

/// Turns its wheels at a steady rate while play runs.
class WheelManager : public Engine::Behaviour {
public:
    std::vector<Engine::GameObject*> wheels;
    float dir = -1.f;
    float r_Speed = 60.f;
    Engine::GameObject* movePin = nullptr;
    float pinDir = -1.f;
    float pinRotDir = 1.f;
    float xMax = 300.f;
    float xMin = -430.f;
    float pinSpeed = 1.f;
    float pinRotSpeed = 150.f;

    void Start() override;
    void Update() override { WheelOperate(); }
    void WheelOperate();
    void MovePinOperate();
};

/// The sweep-and-spin rule shared by MovePin and WheelManager.
void SweepAndSpin(Engine::Transform& pin, float& pinDir, float& pinRotDir, float xMax, float xMin, float pinSpeed,
                  float pinRotSpeed, float dt);

} // namespace Kestrune::Game
