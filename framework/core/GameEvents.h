#pragma once
#include "sdk/analytics/Parameter.h"

#include <string>
#include <vector>

namespace Kestrune::Core {

/// A game's own analytics events and ad placements, declared beside the framework's
/// catalogue (Core::Analytics) and checked once, when declared, against the limits
/// the app-analytics service applies (Sdk::LocalAppAnalytics): a name of 1 to 40
/// letters, digits or "_" that starts with a letter and not with "firebase_",
/// "google_" or "ga_"; no reserved event name and none of the catalogue's; at most 25
/// parameters an event; at most 500 event names with the catalogue's; a placement is
/// a text value of 1 to 100 characters. A declaration that breaks one is refused with
/// a warning that names the event (or placement) and the rule, so the mistake shows
/// at start-up rather than as events the service drops.
///
/// Per environment, like the catalogue's state (see Engine::HostContext). Main
/// thread only.
class GameEvents {
public:
    /// Declares `name` with the parameters it may carry. False (and nothing declared)
    /// when a rule above is broken or `name` is declared already.
    static bool DeclareEvent(const std::string& name, const std::vector<std::string>& parameters);
    /// Declares an ad placement of the game's (AdManager's `placement` arguments).
    static bool DeclarePlacement(const std::string& placement);
    static bool IsEvent(const std::string& name);
    static bool IsPlacement(const std::string& placement);
    /// Sends a declared event to app analytics (Sdk::Services). An undeclared event,
    /// or a parameter its declaration does not name, is refused with a warning and
    /// nothing is sent.
    static bool Log(const std::string& name, const std::vector<Sdk::Parameter>& parameters = {});

    /// Tests: forgets every declaration.
    static void ResetForTests();
};

} // namespace Kestrune::Core
