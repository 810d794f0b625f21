#pragma once
#include "engine/core/Component.h"

namespace Kestrune::Game {

/// On a pin of the outer left column: where its group is placed beside the
/// launch tube, the pin would stand too close to the tube's wall for two balls
/// to pass, so there it is left out (with its picture).
class TubeLee : public Engine::Behaviour {
public:
    /// Less room than this between the pin and the tube, in metres: two balls could wedge.
    static constexpr float kRoom = 0.62f;
    void Awake() override;
};

} // namespace Kestrune::Game
