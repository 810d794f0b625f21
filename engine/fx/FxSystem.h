#pragma once
#include "engine/loop/HostSystem.h"

#include <cstddef>
#include <vector>

namespace Kestrune::Engine {

class FxComponent;

/// Advances every active particle system and animator once a frame, in the host's
/// LateFrame phase (after LateUpdate, before rendering), in the order they became
/// active. Add one to the host; without it effects stand still.
class FxSystem : public HostSystem {
public:
    void LateFrame(float dt) override;

    /// The effects the system will advance (components join and leave by themselves).
    static void Track(FxComponent* fx);
    static void Untrack(FxComponent* fx);
    static std::size_t TrackedCount();

private:
    static std::vector<FxComponent*>& Tracked();
};

} // namespace Kestrune::Engine
