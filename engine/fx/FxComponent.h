#pragma once
#include "engine/core/Component.h"

namespace Kestrune::Engine {

/// A component that the effects system advances once a frame, after LateUpdate
/// (particle systems, animators). It is advanced while it is active in the
/// hierarchy: it joins the system's list when it becomes active and leaves it when
/// it stops being active or is destroyed.
class FxComponent : public Component {
public:
    ~FxComponent() override;

    /// Moves the effect on by `dt` seconds of game time.
    virtual void Advance(float dt) = 0;

protected:
    void OnActivated() override;
    void OnDeactivated() override;
    void OnDestroyed() override;
};

} // namespace Kestrune::Engine
