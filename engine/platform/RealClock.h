#pragma once

namespace Kestrune::Engine {

/// The device's monotonic clock, for measuring how long real work took (start-up
/// timing, tools). Never game time: that is Time, which a headless host runs on
/// its fixed clock.
class RealClock {
public:
    /// Seconds since a fixed point of this process's choosing; never goes back.
    static double Seconds();
};

} // namespace Kestrune::Engine
