#pragma once
#include "engine/loop/HostSystem.h"

#include <optional>

namespace Kestrune::Core {

/// Start-up timing: the real time from the frame in which the loader asks for the
/// timed scene to the end of that scene's first frame (presented, in a window).
/// The loader asks from a sequence, in phase 4 or phase 7 of a frame; this system
/// is the first one the host calls right after each of those phases, so it notes
/// the request within microseconds of it. Add it before every other system.
class StartupTiming : public Engine::HostSystem {
public:
    explicit StartupTiming(int timedScene) : _timedScene(timedScene) {}

    void LateFrame(float) override { Look(); }
    void EndFrame() override { Look(); }

    /// After each whole frame: prints the line once the timed scene's first frame ran.
    void AfterFrame();

private:
    void Look();

    int _timedScene;
    std::optional<double> _askedAt; ///< RealClock seconds
    double _builtAt = 0.0;
    long long _askedFrame = -1;
    bool _reported = false;
};

} // namespace Kestrune::Core
