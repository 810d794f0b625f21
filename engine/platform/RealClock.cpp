/*
 * Reads the steady clock as fractional seconds; only differences between readings carry meaning.
 */
#include "engine/platform/RealClock.h"

#include <chrono>

namespace Kestrune::Engine {

double RealClock::Seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace Kestrune::Engine
