#include "sdk/ads/AdMediation.h"

#include "engine/platform/HostContext.h"
#include "sdk/ads/SimulatedAdNetwork.h"

#include <memory>

namespace Kestrune::Sdk {

namespace {
// Per environment (see Engine::HostContext), like the other services.
struct Mediation {
    std::unique_ptr<SimulatedAdNetwork> network;
    IAdMediation* installed = nullptr;
};
constinit Engine::ContextLocal<Mediation, Engine::ContextScope::Environment> gMediation;
} // namespace

SimulatedAdNetwork& AdMediation::Simulated() {
    // Started on first use with the packaged settings, like an SDK started with the app's key.
    auto& m = gMediation.Get();
    if (!m.network) m.network = std::make_unique<SimulatedAdNetwork>(AdNetworkConfig::LoadPackaged());
    return *m.network;
}

IAdMediation*& AdMediation::installed() { return gMediation.Get().installed; }

IAdMediation& AdMediation::Current() {
    if (IAdMediation* sdk = installed()) return *sdk;
    SimulatedAdNetwork& network = Simulated();
    network.EnsureRunning();
    return network;
}

void AdMediation::Install(IAdMediation* sdk) { installed() = sdk; }

} // namespace Kestrune::Sdk
