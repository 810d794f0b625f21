/*
 * Moves pins from side to side and turns wheels, scaled by the time step. SweepAndSpin holds no
 * state: the direction signs are the caller's fields, passed by reference and flipped in place, so
 * each pin needs a pair of its own. Nothing moves unless isGameStart is set, and
 * GameManager::instance must exist before the first step.
 */
#include "game/MovePin.h"

#include "engine/loop/Time.h"
#include "game/GameManager.h"

namespace Kestrune::Game {

using namespace Engine;

void SweepAndSpin(Transform& pin, float& pinDir, float& pinRotDir, float xMax, float xMin, float pinSpeed,
                  float pinRotSpeed, float dt) {
    if (!GameManager::instance->isGameStart) return;
    pin.Rotate(pinRotDir * pinRotSpeed * dt);
    pin.Translate(Vector3{pinDir * pinSpeed * dt, 0.f, 0.f});
    // The bounds are on the local x while the move is in world units, so the sweep
    // width in world units follows from the parent's scale.
    float x = pin.localPosition.x;
    // Tested after the move, so the pin may end a little past the bound before both signs turn.
    if (x >= xMax || x <= xMin) {
        pinDir = -pinDir;
        pinRotDir = -pinRotDir;
    }
}

void MovePin::Start() {
    // Start assigns the defaults again, so values set on the component before Start are lost.
    pinDir = -1.f;
    pinRotDir = 1.f;
    xMax = 300;
    xMin = -430;
    pinSpeed = 1.f;
    pinRotSpeed = 150.f;
}

void MovePin::MovePinOperate() {
    SweepAndSpin(transform(), pinDir, pinRotDir, static_cast<float>(xMax), static_cast<float>(xMin), pinSpeed,
                 pinRotSpeed, Time::deltaTime());
}

void WheelManager::Start() {
    dir = -1.f;
    r_Speed = 60.f;
    pinDir = -1.f;
    pinRotDir = 1.f;
    xMax = 300.f;
    xMin = -430.f;
    pinSpeed = 1.f;
    pinRotSpeed = 150.f;
}

void WheelManager::WheelOperate() {
    if (!GameManager::instance->isGameStart) return;
    float dt = Time::deltaTime();
    for (GameObject* wheel : wheels) wheel->transform.Rotate(dir * r_Speed * dt);
}

void WheelManager::MovePinOperate() {
    if (movePin)
        SweepAndSpin(movePin->transform, pinDir, pinRotDir, xMax, xMin, pinSpeed, pinRotSpeed, Time::deltaTime());
}

} // namespace Kestrune::Game
