/*
 * Fetches the haptics in use from Services and names the pulse kinds, giving "Invalid" for a value
 * outside the enum.
 */
#include "sdk/haptics/Haptics.h"

#include "sdk/Services.h"

namespace Kestrune::Sdk {

Haptics& Haptics::Get() { return Services::Haptics(); }

const char* ToString(HapticType type) {
    switch (type) {
    case HapticType::Light: return "Light";
    case HapticType::Medium: return "Medium";
    case HapticType::Heavy: return "Heavy";
    case HapticType::Warning: return "Warning";
    }
    return "Invalid";
}

} // namespace Kestrune::Sdk
