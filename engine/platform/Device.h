#pragma once
#include <string>

namespace Kestrune::Engine {

/// What the device tells about itself; empty text where it tells nothing.
class Device {
public:
    static std::string Name();
    static std::string Model();
    static std::string OperatingSystem();
    static int ProcessorCount();
};

} // namespace Kestrune::Engine
