#pragma once

namespace Kestrune::Engine {

/// Frame time as the running host sees it (run state of the current context). During fixed steps `deltaTime()` is the
/// fixed step, as behaviours expect inside FixedUpdate.
class Time {
public:
    /// Scaled game time of the frame, capped at 1/3 s.
    static float deltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    /// Game time at the start of this frame (scaled seconds).
    static float time();
    static double timeAsDouble();
    static float unscaledDeltaTime();
    /// Real seconds since start-up (simulated seconds on the fixed clock).
    static double realtimeSinceStartup();
    static long long frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);

    /// The host's side: it owns these values and sets them in its frame function.
    struct State {
        float deltaTime = 0.f;
        float unscaledDeltaTime = 0.f;
        float fixedDeltaTime = 0.02f;
        double time = 0.0;
        double realtime = 0.0;
        long long frameCount = 0;
        float timeScale = 1.f;
        bool inFixedStep = false;
    };
    static State& Mutable();
};

} // namespace Kestrune::Engine
