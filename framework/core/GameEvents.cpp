/*
 * Keeps the analytics events and ad placements a game declares, and checks later use against them.
 * A declaration is tested against the services' limits and the catalogue's names, which are read
 * from enumerators, and is stored only when every test passes. Log refuses what was not declared
 * before anything reaches app analytics, whereas CheckUsedPlacement only warns and leaves the
 * decision to its caller. The declarations live in one record per environment, so they have to be
 * made in the environment that uses them, and before the use.
 */
#include "framework/core/GameEvents.h"

#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"
#include "framework/core/Analytics.h"
#include "framework/core/AnalyticsString.h"
#include "sdk/Services.h"
#include "sdk/analytics/LocalAppAnalytics.h"
#include "sdk/analytics/LocalGameAnalytics.h"

#include <boost/describe/enumerators.hpp>
#include <boost/mp11/algorithm.hpp>
#include <utf8.h>

#include <algorithm>

#include <map>
#include <set>

namespace Kestrune::Core {

namespace {

using Sdk::LocalAppAnalytics;

struct Declared {
    // Event name to the parameter names it may carry; an empty set means the event takes none.
    std::map<std::string, std::set<std::string>> events;
    std::set<std::string> placements;
    /// Undeclared placements already warned about.
    std::set<std::string> unknownPlacements;
};
constinit Engine::ContextLocal<Declared, Engine::ContextScope::Environment> gDeclared;
// Looks the record up on each call, so the answer follows the environment that is current at that
// moment.
Declared& D() { return gDeclared.Get(); }

/// The catalogue's own event names: a game's may not take one.
const std::set<std::string>& CatalogueEvents() {
    // Built on first use and then shared by all environments, since it depends only on the
    // enumerators.
    static const std::set<std::string> names = [] {
        std::set<std::string> out;
        // The names are the enumerators' spellings, so renaming an enumerator also changes which
        // names a game may declare.
        boost::mp11::mp_for_each<boost::describe::describe_enumerators<Analytics::FB_EVENT>>(
            [&](auto e) { out.insert(e.name); });
        // Without its entry, NONE neither blocks a game's event nor counts towards the limit on
        // names.
        out.erase("NONE");
        out.insert(Analytics::PROGRESSION_EVENT);
        return out;
    }();
    return names;
}

/// The catalogue's placements: both vocabularies name the placements of ads.
const std::set<std::string>& CataloguePlacements() {
    static const std::set<std::string> names = [] {
        // A name found in both enumerations is kept once.
        std::set<std::string> out;
        boost::mp11::mp_for_each<boost::describe::describe_enumerators<AnalyticsString::AD_Placement>>(
            [&](auto e) { out.insert(e.name); });
        boost::mp11::mp_for_each<boost::describe::describe_enumerators<AnalyticsString::FB_Placement>>(
            [&](auto e) { out.insert(e.name); });
        return out;
    }();
    return names;
}

/// The tighter of the two services: a placement goes to both.
constexpr std::size_t kMaxPlacementLength =
    std::min(Sdk::LocalGameAnalytics::MaxPlacementLength, LocalAppAnalytics::MaxTextLength);

// Returns false so that a check can warn and leave its caller in a single statement.
bool Refuse(const std::string& what, const std::string& why) {
    Engine::Log::Warning("[GameEvents] " + what + " is refused: " + why);
    return false;
}

constexpr const char* kNameRule = "a name is 1 to 40 letters, digits or \"_\", starts with a letter and not with "
                                  "\"firebase_\", \"google_\" or \"ga_\"";

} // namespace

bool GameEvents::DeclareEvent(const std::string& name, const std::vector<std::string>& parameters) {
    Declared& d = D();
    const std::string what = "the event \"" + name + "\"";
    if (!LocalAppAnalytics::IsValidName(name)) return Refuse(what, kNameRule);
    if (LocalAppAnalytics::IsReservedEventName(name)) return Refuse(what, "the name is reserved by the service");
    if (CatalogueEvents().contains(name)) return Refuse(what, "the framework's catalogue has that event");
    if (d.events.contains(name)) return Refuse(what, "it is declared already");
    // Catalogue names were refused above, so the two sets share none and the sum counts each name
    // once. With a limit of 500 and 40 names in the catalogue, a game could declare 460.
    if (d.events.size() + CatalogueEvents().size() >= LocalAppAnalytics::MaxEventNames)
        return Refuse(what,
                      std::to_string(LocalAppAnalytics::MaxEventNames) + " event names are the most the service keeps");
    if (parameters.size() > LocalAppAnalytics::MaxUniqueParametersPerEvent)
        return Refuse(what, "an event has at most " + std::to_string(LocalAppAnalytics::MaxUniqueParametersPerEvent) +
                                " parameters");
    std::set<std::string> names;
    for (const std::string& p : parameters) {
        if (!LocalAppAnalytics::IsValidName(p))
            return Refuse(what, "its parameter \"" + p + "\" breaks the rule: " + kNameRule);
        // insert reports false for a name already in the set, which is how a repeated parameter
        // shows.
        if (!names.insert(p).second) return Refuse(what, "its parameter \"" + p + "\" is named twice");
    }
    // The only write, reached after every check, so a refused declaration leaves no trace and its
    // name can be declared again.
    d.events.emplace(name, std::move(names));
    return true;
}

bool GameEvents::IsValidPlacement(const std::string& placement) {
    // Validity comes first because utf8::distance throws on broken text.
    if (placement.empty() || !utf8::is_valid(placement.begin(), placement.end())) return false;
    // The length is in code points, not bytes: an "é" takes two bytes but counts as one.
    return static_cast<std::size_t>(utf8::distance(placement.begin(), placement.end())) <= kMaxPlacementLength;
}

bool GameEvents::DeclarePlacement(const std::string& placement) {
    const std::string what = "the placement \"" + placement + "\"";
    if (!IsValidPlacement(placement))
        return Refuse(what, "a placement is 1 to " + std::to_string(kMaxPlacementLength) +
                                " characters of valid UTF-8 (the most that game analytics takes)");
    if (CataloguePlacements().contains(placement)) return Refuse(what, "the framework's catalogue has that placement");
    // One insert both tests and stores; a second declaration changes nothing and is refused.
    if (!D().placements.insert(placement).second) return Refuse(what, "it is declared already");
    return true;
}

bool GameEvents::IsEvent(const std::string& name) { return D().events.contains(name); }

bool GameEvents::IsPlacement(const std::string& placement) {
    return CataloguePlacements().contains(placement) || D().placements.contains(placement);
}

bool GameEvents::CheckUsedPlacement(const std::string& placement, const std::string& usedBy) {
    if (IsPlacement(placement)) return true;
    // Remembered by placement alone, so a later use from another place stays silent, though the
    // result is still false each time.
    if (D().unknownPlacements.insert(placement).second)
        Engine::Log::Warning("[GameEvents] the placement \"" + placement + "\" (" + usedBy +
                             ") is neither the framework's catalogue's nor declared by the game "
                             "(GameEvents::DeclarePlacement): its ads are counted and reported apart");
    return false;
}

bool GameEvents::Log(const std::string& name, const std::vector<Sdk::Parameter>& parameters) {
    auto it = D().events.find(name);
    if (it == D().events.end()) return Refuse("the event \"" + name + "\"", "it was never declared (not sent)");
    // Only names are compared: a declared parameter may be left out, and values are not looked at.
    // The whole list is checked before sending, so an event never goes out in part.
    for (const Sdk::Parameter& p : parameters)
        if (!it->second.contains(p.name))
            return Refuse("the event \"" + name + "\"",
                          "its declaration has no parameter \"" + p.name + "\" (not sent)");
    Sdk::Services::AppAnalytics().LogEvent(name, parameters);
    // True means the event was handed over; what the service did with it is not reported.
    return true;
}

// Clears the current environment's record, including the placements already warned about, so their
// warnings can come again.
void GameEvents::ResetForTests() { D() = Declared{}; }

} // namespace Kestrune::Core
