#include "sdk/ads/AdMediation.h"

#include "sdk/ads/SimulatedAdNetwork.h"

#include <memory>

namespace Kestrune::Sdk {

SimulatedAdNetwork& AdMediation::Simulated() {
    // Started on first use with the packaged settings, like an SDK started with the app's key.
    static std::unique_ptr<SimulatedAdNetwork> network = std::make_unique<SimulatedAdNetwork>(AdNetworkConfig::LoadPackaged());
    return *network;
}

IAdMediation*& AdMediation::installed() {
    static IAdMediation* sdk = nullptr;
    return sdk;
}

IAdMediation& AdMediation::Current() {
    if (IAdMediation* sdk = installed()) return *sdk;
    SimulatedAdNetwork& network = Simulated();
    network.EnsureRunning();
    return network;
}

void AdMediation::Install(IAdMediation* sdk) { installed() = sdk; }

} // namespace Kestrune::Sdk
