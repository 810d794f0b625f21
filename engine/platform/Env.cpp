/*
 * Looks up an environment variable with getenv and returns a copy of its text.
 */
#include "engine/platform/Env.h"

#include <cstdlib>

namespace Kestrune::Engine {

std::optional<std::string> Env::Get(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

} // namespace Kestrune::Engine
