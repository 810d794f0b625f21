#pragma once
#include <chrono>

namespace Kestrune::Engine {

/// When each frame of a capped frame rate is due, on a fixed grid: frame k starts
/// at anchor + k / fps. A wake-up that comes late shortens the next wait instead of
/// pushing every later frame back, so the rate holds on average. A frame that is
/// more than one period late (a stall, a minimised window's long wait) or a change
/// of rate starts a new grid at that frame rather than rushing to catch up.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    /// The start time of the next frame: `now` itself when uncapped (fps <= 0) or
    /// on the first call of a grid. The caller sleeps until it.
    Clock::time_point Next(Clock::time_point now, int fps) {
        if (fps <= 0) {
            _fps = 0;
            return now;
        }
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        if (fps != _fps) {
            _fps = fps;
            _due = now;
            return _due;
        }
        _due += period;
        if (now - _due > period) _due = now;
        return _due;
    }

private:
    Clock::time_point _due{};
    int _fps = 0;
};

} // namespace Kestrune::Engine
