/*
 * Turns a dependency status into a string literal, so the pointer stays valid for the whole run; a
 * value outside the enumeration, such as 7, matches no case and reaches the last return.
 */
#include "sdk/analytics/AppAnalytics.h"

namespace Kestrune::Sdk {

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::Disabled: return "Disabled";
    case DependencyStatus::Missing: return "Missing";
    case DependencyStatus::OutOfDate: return "OutOfDate";
    case DependencyStatus::Updating: return "Updating";
    case DependencyStatus::PermissionDenied: return "PermissionDenied";
    case DependencyStatus::Unknown: return "Unknown";
    }
    return "Unknown";
}

} // namespace Kestrune::Sdk
