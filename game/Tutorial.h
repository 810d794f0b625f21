#pragma once
#include "engine/core/Component.h"

namespace Kestrune::Engine {
class GameObject;
class SpriteRenderer;
class TextRenderer;
} // namespace Kestrune::Engine

namespace Kestrune::Game {

struct GameUi;

/// The first game of a profile teaches by pointing, not by a block of text: a hand
/// on POWER shows how to hold it, the green cup is ringed, and an arrow points at
/// the lit zone. It ends once the player has held the gauge and scored once; a
/// profile past its first stage never sees it. (The level-end report of stage 1
/// is what sends tutorial_complete, so that goes once per profile.)
class Tutorial : public Engine::Behaviour {
public:
    /// The hand's gauge value is held for this long before it counts as held.
    static constexpr float kHoldSeconds = 0.4f;

    Engine::GameObject* hand = nullptr;    ///< on the HUD, over the gauge
    Engine::GameObject* cupRing = nullptr; ///< in the field, around the cup
    Engine::GameObject* zoneArrow = nullptr;
    Engine::GameObject* gaugeObject = nullptr;

    static Tutorial* Build(const GameUi& ui);

    void Start() override;
    void Update() override;

    /// Shown in this game (a new profile's first).
    bool active() const { return _active; }
    bool held() const { return _held; }
    bool scored() const { return _scored; }
    bool done() const { return _done; }

private:
    void PlaceArrow();
    bool _active = false;
    bool _held = false;
    bool _scored = false;
    bool _done = false;
    float _holdTime = 0.f;
    float _time = 0.f;
};

} // namespace Kestrune::Game
