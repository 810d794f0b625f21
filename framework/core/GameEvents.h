#pragma once
#include "sdk/analytics/Parameter.h"

#include <string>
#include <vector>

namespace Kestrune::Core {

/// A game's own analytics events and ad placements, declared beside the framework's
/// catalogue (Core::Analytics, AnalyticsString) and checked once, when declared,
/// against the limits of the services that receive them, so a mistake shows at
/// start-up rather than as events the services drop:
/// - an event name (and a parameter name) is 1 to 40 letters, digits or "_", starts
///   with a letter and not with "firebase_", "google_" or "ga_"; no reserved event
///   name and none of the catalogue's; at most 25 parameters an event; at most 500
///   event names with the catalogue's (Sdk::LocalAppAnalytics);
/// - a placement is 1 to 64 characters of valid UTF-8 and none of the catalogue's:
///   every ad report carries it to game analytics, which takes at most 64
///   (Sdk::LocalGameAnalytics; app analytics takes 100), and both services would
///   replace a broken byte, so that its reports would name another placement than
///   the one the ad network counts. The services set no limit on their number.
/// A declaration that breaks one is refused with a warning that names the event (or
/// placement) and the rule.
///
/// A placement that the ad manager is asked to show, or that the ad network's
/// settings cap (AdNetwork.json's placementCaps), and that neither the catalogue nor
/// the game declares gets one warning, the first time, naming it and where it came
/// from: a misspelt placement would otherwise count and report its ads apart. So a
/// game declares its placements in GameSetup::configure, before the ad manager
/// starts.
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
    /// The catalogue's or declared by the game.
    static bool IsPlacement(const std::string& placement);
    /// Keeps to the services' rule for a placement (above), declared or not.
    static bool IsValidPlacement(const std::string& placement);
    /// True when `placement` is the catalogue's or declared; else warns, the first
    /// time only, naming the placement and `usedBy` (what asked for it: a call, or a
    /// settings file and its key).
    static bool CheckUsedPlacement(const std::string& placement, const std::string& usedBy);
    /// Sends a declared event to app analytics (Sdk::Services). An undeclared event,
    /// or a parameter its declaration does not name, is refused with a warning and
    /// nothing is sent.
    static bool Log(const std::string& name, const std::vector<Sdk::Parameter>& parameters = {});

    /// Tests: forgets every declaration.
    static void ResetForTests();
};

} // namespace Kestrune::Core
