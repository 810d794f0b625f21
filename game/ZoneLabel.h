#pragma once
#include "engine/core/Component.h"

namespace Kestrune::Engine {
class TextRenderer;
}

namespace Kestrune::Game {

/// Shows "x3" on a lit buff zone, the number of balls it grants, and pulses the
/// zone's glow so the eye finds it.
class ZoneLabel : public Engine::Behaviour {
public:
    /// The aiming cue comes down over this zone: the label lights up in the
    /// cue's colour and grows.
    bool aimed = false;
    void Awake() override;
    void Update() override;

private:
    Engine::TextRenderer* _text = nullptr;
    int _shown = -1;
    bool _shownAimed = false;
    float _t = 0.f;
};

} // namespace Kestrune::Game
