/*
 * Gives the analytics enums their text form: each overload hands its value to the NameOf template,
 * whose fallback for unnamed values is the number.
 */
#include "framework/core/AnalyticsString.h"

namespace Kestrune::Core {

std::string ToString(AnalyticsString::AD_Placement value) { return AnalyticsNames::NameOf(value); }
std::string ToString(AnalyticsString::ItemType value) { return AnalyticsNames::NameOf(value); }
std::string ToString(AnalyticsString::ItemID value) { return AnalyticsNames::NameOf(value); }
std::string ToString(AnalyticsString::FB_Placement value) { return AnalyticsNames::NameOf(value); }

} // namespace Kestrune::Core
