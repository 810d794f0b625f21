/*
 * Defines the header's static pointer, which starts out null.
 */
#include "framework/ads/ISAdopter.h"

namespace Kestrune::Ads::Adopter {

ISAdopter* ISAdopter::singleton = nullptr;

} // namespace Kestrune::Ads::Adopter
