/*
 * Passes each frame update to the bound network, if any.
 */
#include "sdk/ads/AdNetworkTicker.h"

#include "sdk/ads/SimulatedAdNetwork.h"

namespace Kestrune::Sdk {

void AdNetworkTicker::Update() {
    if (_network) _network->Tick();
}

} // namespace Kestrune::Sdk
