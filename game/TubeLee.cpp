/*
 * Switches a pin off as it wakes if, at the tube's height, less than kRoom is left between its
 * edge and the tube's face.
 */
#include "game/TubeLee.h"

#include "engine/core/GameObject.h"
#include "game/GameAssets.h"

namespace Kestrune::Game {

using namespace Engine;

void TubeLee::Awake() {
    const Vector3 p = transform().position();
    const float radius = transform().lossyScale().x * 0.5f;
    const bool beside = p.y > Field::TubeBottom - kRoom && p.y < Field::TubeTop + kRoom;
    if (beside && p.x - radius - Field::TubeFace < kRoom) gameObject()->SetActive(false);
}

} // namespace Kestrune::Game
