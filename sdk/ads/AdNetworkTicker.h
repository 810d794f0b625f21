#pragma once
#include "engine/core/Component.h"

namespace Kestrune::Sdk {

class SimulatedAdNetwork;

/// Advances a simulated ad network once per frame. It lives on an object of its
/// own ("AdNetwork") that survives scene loads; the network creates it.
class AdNetworkTicker : public Engine::Behaviour {
public:
    void Bind(SimulatedAdNetwork* network) { _network = network; }
    SimulatedAdNetwork* network() const { return _network; }
    void Update() override;

private:
    SimulatedAdNetwork* _network = nullptr;
};

} // namespace Kestrune::Sdk
