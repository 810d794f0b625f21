#pragma once
#include <optional>
#include <string>

namespace Kestrune::Sdk {

/// One paid ad impression as the ad-mediation network reports it. Shared by the ads
/// stand-in (which produces it) and both analytics services (which consume it).
struct ImpressionData {
    std::string adNetwork;
    std::string adUnit;
    std::string instanceName;
    /// Revenue in US dollars; none when the network did not price the impression.
    std::optional<double> revenue;
};

} // namespace Kestrune::Sdk
