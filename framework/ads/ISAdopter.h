#pragma once
#include "engine/core/Component.h"

namespace Kestrune::Ads::Adopter {

/// An adapter slot for the mediation integration. It carries no behaviour; the
/// slot is kept so a scene that names the component still builds.
class ISAdopter : public Engine::Behaviour {
private:
    static ISAdopter* singleton;
};

} // namespace Kestrune::Ads::Adopter
