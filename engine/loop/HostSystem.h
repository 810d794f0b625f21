#pragma once

namespace Kestrune::Engine {

class Host;

/// A part of the engine that the host drives at fixed points of its frame
/// (physics, rendering, animation, a window). Each hook is called in the order the
/// systems were added; the host's frame function says where each one runs.
class HostSystem {
public:
    virtual ~HostSystem() = default;
    /// Before input is latched: window events, quit requests.
    virtual void PumpEvents(Host&) {}
    /// One physics step of `dt` seconds, then the contact callbacks of that step.
    virtual void FixedStep(float /*dt*/) {}
    /// After LateUpdate: animators, particle systems.
    virtual void LateFrame(float /*dt*/) {}
    /// Draws the frame.
    virtual void Render() {}
    /// After the frame has been drawn and end-of-frame sequences ran (present, capture).
    virtual void EndFrame() {}
    /// Just before the objects of a scene are destroyed.
    virtual void BeforeSceneUnload() {}
};

} // namespace Kestrune::Engine
