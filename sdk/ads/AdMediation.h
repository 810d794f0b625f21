#pragma once
#include "sdk/ads/IAdMediation.h"

namespace Kestrune::Sdk {

class SimulatedAdNetwork;

/// Where the app finds the mediation SDK. By default it is the simulated network,
/// created on first use from the packaged "<product>/AdNetwork" settings; tests
/// install a double before anything asks for it.
class AdMediation {
public:
    /// The SDK in use. Creates (and starts) the simulated network on first use.
    static IAdMediation& Current();
    /// Uses `sdk` from now on (not owned; it must outlive its users). Null goes back
    /// to the simulated network. Whoever subscribed to the earlier SDK stays there.
    static void Install(IAdMediation* sdk);
    static bool IsInstalled() { return installed() != nullptr; }
    /// The default simulated network (created on first use), e.g. to put it on screen.
    static SimulatedAdNetwork& Simulated();

private:
    static IAdMediation*& installed();
};

} // namespace Kestrune::Sdk
