#pragma once
#include <optional>
#include <string>

namespace Kestrune::Engine {

/// The process environment, read in one place so that settings from outside pass
/// through the platform layer like every other outside input.
class Env {
public:
    /// The variable's value; none when it is unset or empty.
    static std::optional<std::string> Get(const char* name);
};

} // namespace Kestrune::Engine
