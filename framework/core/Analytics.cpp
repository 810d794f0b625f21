/*
 * Builds the game's analytics events and hands them to two services; where one call feeds both,
 * game analytics comes first. Upgrade, coin and ad-step events pass through WithExtras, which
 * appends the registered extra parameters, while level and impression events go out without them.
 * The ad handlers work as a sequence: a load failure only stores its code for a later show failure
 * to report, and the timer started when a rewarded ad opens is stopped at its close to give the
 * duration.
 */
#include "framework/core/Analytics.h"

#include "engine/platform/HostContext.h"
#include "sdk/Services.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace Kestrune::Core {

namespace {

using Sdk::Parameter;

/// Keys in first-registration order with their providers. A vector: there are a
/// handful of keys, and the order is the contract.
struct ExtraList {
    std::vector<std::pair<std::string, Analytics::ParamAction>> list;
};
// constinit makes the compiler reject a run-time initialiser, so the slot can be used from other
// static initialisers whatever their order.
constinit Engine::ContextLocal<ExtraList, Engine::ContextScope::Environment> gExtras;
std::vector<std::pair<std::string, Analytics::ParamAction>>& Extras() { return gExtras.Get().list; }

std::string Name(Analytics::FB_PARAM p) { return ToString(p); }
std::string Name(Analytics::FB_EVENT e) { return ToString(e); }

Sdk::AppAnalytics& App() { return Sdk::Services::AppAnalytics(); }
Sdk::GameAnalytics& Game() { return Sdk::Services::GameAnalytics(); }

} // namespace

std::string ToString(Analytics::FB_PARAM value) { return AnalyticsNames::NameOf(value); }
std::string ToString(Analytics::FB_EVENT value) { return AnalyticsNames::NameOf(value); }
std::string ToString(Analytics::Ad_Action value) { return AnalyticsNames::NameOf(value); }

// Takes the digits and the exponent from scientific text, then places the decimal point itself.
// For 12.5 the text is "1.25e+01": digits "125" and exponent 1, so two digits go before the point.
// Zero has digit "0" and exponent 0 and comes out as "0"; negative zero keeps its sign as "-0".
std::string DefaultNumberText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Shortest round-trip digits in scientific form: "-1.2345e-05".
    char buf[64];
    // Without a precision argument to_chars writes the shortest digits that read back to the same
    // double. That takes at most 24 characters, so the buffer has room to spare.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (ec != std::errc{}) return "0";
    std::string_view text(buf, static_cast<std::size_t>(end - buf));
    const bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    const auto ePos = text.find('e');
    std::string digits;
    for (char c : text.substr(0, ePos))
        if (c != '.') digits.push_back(c);
    const int exponent = std::atoi(std::string(text.substr(ePos + 1)).c_str());

    std::string out = negative ? "-" : "";
    // The exponent decides the form: 0.0001 has exponent -4 and stays plain, 0.00001 has -5 and
    // becomes "1E-05".
    if (exponent < -4 || exponent >= 15) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        const int magnitude = std::abs(exponent);
        out += exponent < 0 ? "E-" : "E+";
        // Pads the exponent to at least two digits; one of three digits, as in "1E+100", is left
        // as it is.
        if (magnitude < 10) out += "0";
        return out + std::to_string(magnitude);
    }
    // For 0.0012 the digits are "12" and the exponent is -3, so two zeros follow the point.
    if (exponent < 0) return out + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    const auto intDigits = static_cast<std::size_t>(exponent) + 1;
    // Whole numbers end here: 1500 has digits "15" and needs four, so two zeros are added. Without
    // this branch the second substr below would throw when digits are too few, or leave a bare
    // point at the end when they just fit.
    if (digits.size() <= intDigits) return out + digits + std::string(intDigits - digits.size(), '0');
    return out + digits.substr(0, intDigits) + "." + digits.substr(intDigits);
}

void Analytics::Init() {
    Game().Initialize();
    Game().SubscribeAdImpressions();
}

void Analytics::LogFirebase(const std::string& eventName) { App().LogEvent(eventName); }

std::string Analytics::ProgressionName(const std::string& progression, int stage) {
    return progression + "_" + std::to_string(stage);
}

// The services get the stage in different forms: for "level" and 3, game analytics receives the
// joined name "level_3", app analytics the integer 3 without the progression.
void Analytics::Event_Start(const std::string& progression, int stage) {
    Game().AddProgressionEvent(Sdk::ProgressionStatus::Start, ProgressionName(progression, stage));
    App().LogEvent(Name(FB_EVENT::level_start), Name(FB_PARAM::level_name), stage);
}

void Analytics::Event_Complete(const std::string& progression, int stage, int score, float playTime) {
    Game().AddProgressionEvent(Sdk::ProgressionStatus::Complete, ProgressionName(progression, stage), score);
    App().LogEvent(Name(FB_EVENT::level_end), {
                                                  Parameter::Integer(Name(FB_PARAM::level_name), stage),
                                                  // The score goes out under "success": receivers read it that way.
                                                  Parameter::Integer(Name(FB_PARAM::success), score),
                                                  Parameter::Double(Name(FB_PARAM::timespent), playTime),
                                              });
    if (stage == 1) App().LogEvent(Name(FB_EVENT::tutorial_complete));
}

// A failed stage goes to game analytics alone; no app event is sent for it.
void Analytics::Event_Fail(const std::string& progression, int stage, int score) {
    Game().AddProgressionEvent(Sdk::ProgressionStatus::Fail, ProgressionName(progression, stage), score);
}

void Analytics::Event_Upgrade(const std::string& name, int level) {
    App().LogEvent(Name(FB_EVENT::skill_upgrade), WithExtras({
                                                      Parameter::Text(Name(FB_PARAM::skill_name), name),
                                                      Parameter::Integer(Name(FB_PARAM::skill_level), level),
                                                  }));
}

// Shared by earning and spending, which differ in the event name and the flow; the amount is
// passed on with its sign unchanged. itemType reaches game analytics only, and itemID goes to the
// app as "placement". The resource event is sent before the extras are collected, so it has
// already gone out if a provider throws.
void Analytics::CoinEvent(FB_EVENT event, Sdk::ResourceFlow flow, const std::string& currency, int amount,
                          const std::string& itemType, const std::string& itemID) {
    Game().AddResourceEvent(flow, currency, static_cast<float>(amount), itemType, itemID);
    // "item_name" carries the currency again, not the item: receivers rely on it.
    App().LogEvent(Name(event), WithExtras({
                                    Parameter::Text(Name(FB_PARAM::placement), itemID),
                                    Parameter::Text(Name(FB_PARAM::Virtual_currency_name), currency),
                                    Parameter::Text(Name(FB_PARAM::item_name), currency),
                                    Parameter::Integer(Name(FB_PARAM::value), amount),
                                }));
}

void Analytics::Event_GetCoin(const std::string& currency, int amount, const std::string& itemType,
                              const std::string& itemID) {
    CoinEvent(FB_EVENT::earn_virtual_currency, Sdk::ResourceFlow::Source, currency, amount, itemType, itemID);
}

void Analytics::Event_UseCoin(const std::string& currency, int amount, const std::string& itemType,
                              const std::string& itemID) {
    CoinEvent(FB_EVENT::spend_virtual_currency, Sdk::ResourceFlow::Sink, currency, amount, itemType, itemID);
}

void Analytics::EVENT_AdInterstitial(Ad_Action action, const std::string& placement) {
    App().LogEvent(Name(FB_EVENT::ad_interstitial), WithExtras({
                                                        Parameter::Text(Name(FB_PARAM::placement), placement),
                                                        Parameter::Text(Name(FB_PARAM::action), ToString(action)),
                                                    }));
}

void Analytics::EVENT_AdReward(Ad_Action action, const std::string& placement, bool isFirst) {
    App().LogEvent(Name(FB_EVENT::ad_rewarded), WithExtras({
                                                    Parameter::Text(Name(FB_PARAM::placement), placement),
                                                    Parameter::Text(Name(FB_PARAM::action), ToString(action)),
                                                    Parameter::Integer(Name(FB_PARAM::is_first), isFirst ? 1 : 0),
                                                }));
}

void Analytics::RegistParamAction(const std::string& key, ParamAction action) {
    auto& extras = Extras();
    for (auto& [k, fn] : extras) {
        if (k == key) {
            // Replacing in place keeps the key unique; a second entry would make each event with
            // extras carry the key twice.
            fn = std::move(action);
            return;
        }
    }
    extras.emplace_back(key, std::move(action));
}

// The event's own parameters stay in front and the extras follow. Providers run here, before the
// caller reaches LogEvent, so each event carries their current text.
std::vector<Parameter> Analytics::WithExtras(std::vector<Parameter> parameters) {
    // A copy: a provider that registers keys would otherwise pull the entries out
    // from under the walk (and the function that is running).
    const auto extras = Extras();
    for (const auto& [key, provider] : extras) {
        if (provider)
            parameters.push_back(Parameter::Text(key, provider()));
        else
            parameters.push_back(Parameter::NoText(key));
    }
    return parameters;
}

// Sends nothing: the code waits here until a show fails, and a newer load failure overwrites it.
void Analytics::HandleRewardedAdFailedToLoad(int code) { latestRewardedVideoError = code; }

void Analytics::HandleRewardedAdFailedToShow(const std::string& placement) {
    Game().AddAdEvent(Sdk::AdAction::FailedShow, Sdk::AdType::RewardedVideo, SDK_NAME, placement,
                      getLatestAdError(latestRewardedVideoError));
}

// Acts on the timer that HandleRewardedAdOpening started, so the placement must be the same text
// in the opening, pause and close calls.
void Analytics::onApplicationPause(bool pauseStatus, const std::string& placement) {
    if (pauseStatus)
        Game().PauseTimer(placement);
    else
        Game().ResumeTimer(placement);
}

void Analytics::HandleRewardedAdOpening(const std::string& placement) { Game().StartTimer(placement); }

void Analytics::HandleUserEarnedReward(const std::string& placement) {
    Game().AddAdEvent(Sdk::AdAction::RewardReceived, Sdk::AdType::RewardedVideo, SDK_NAME, placement);
}

// The timer must stop first, because its result is the duration sent with the Show event. Rewarded
// ads report Show here at the close, whereas interstitials report it on opening.
void Analytics::HandleRewardedAdClosed(const std::string& placement) {
    const std::int64_t duration = Game().StopTimer(placement);
    Game().AddAdEvent(Sdk::AdAction::Show, Sdk::AdType::RewardedVideo, SDK_NAME, placement, duration);
}

void Analytics::HandleInterstitialFailedToLoad(int code) { latestInterstitialError = code; }

void Analytics::HandleInterstitialFailedToShow(const std::string& placement) {
    Game().AddAdEvent(Sdk::AdAction::FailedShow, Sdk::AdType::Interstitial, SDK_NAME, placement,
                      getLatestAdError(latestInterstitialError));
}

void Analytics::HandleInterstitialOpened(const std::string& placement) {
    Game().AddAdEvent(Sdk::AdAction::Show, Sdk::AdType::Interstitial, SDK_NAME, placement);
}

void Analytics::HandleInterstitialLeftApplication(const std::string& placement) {
    Game().AddAdEvent(Sdk::AdAction::Clicked, Sdk::AdType::Interstitial, SDK_NAME, placement);
}

// Unlike the full-screen formats, a banner reports its load failure at once, so the code is
// translated directly and not stored.
void Analytics::HandleBannerFailedToLoad(int code) {
    Game().AddAdEvent(Sdk::AdAction::FailedShow, Sdk::AdType::Banner, SDK_NAME, "", getLatestAdError(code));
}

void Analytics::HandleBannerOpened() { Game().AddAdEvent(Sdk::AdAction::Clicked, Sdk::AdType::Banner, SDK_NAME, ""); }

// Revenue travels as text, not as a number: 0.0012 is sent as "0.0012", and a record without
// revenue sends an empty text, which keeps it distinct from a real zero, sent as "0".
void Analytics::HandleImpressionSuccessEvent(const Sdk::ImpressionData* impressionData) {
    if (impressionData == nullptr) return;
    const Sdk::ImpressionData& d = *impressionData;
    App().LogEvent(
        Sdk::AppAnalytics::EventAdImpression,
        {
            Parameter::Text(Name(FB_PARAM::ad_platform), "ironSource"),
            Parameter::Text(Name(FB_PARAM::ad_source), d.adNetwork),
            Parameter::Text(Name(FB_PARAM::ad_unit_name), d.adUnit),
            Parameter::Text(Name(FB_PARAM::ad_format), d.instanceName),
            Parameter::Text(Name(FB_PARAM::currency), "USD"),
            Parameter::Text(Name(FB_PARAM::value), d.revenue ? DefaultNumberText(*d.revenue) : std::string()),
        });
}

void Analytics::HandleImpressionSuccessEvent(const Sdk::ImpressionData& impressionData) {
    HandleImpressionSuccessEvent(&impressionData);
}

// Several codes share one reason, so the original code cannot be recovered from the event. Codes
// not listed, including the 0 that ResetState stores, give Unknown.
Sdk::NoAdReason Analytics::getLatestAdError(int errorCode) {
    switch (errorCode) {
    case 508: return Sdk::NoAdReason::InternalError;
    case 509: return Sdk::NoAdReason::NoFill;
    case 510: return Sdk::NoAdReason::InternalError;
    case 520: return Sdk::NoAdReason::Offline;
    case 524:
    case 526: return Sdk::NoAdReason::UnableToPrecache;
    case 1022:
    case 1023:
    case 1036:
    case 1037: return Sdk::NoAdReason::InvalidRequest;
    default: return Sdk::NoAdReason::Unknown;
    }
}

// Clearing the list also forgets the order of the keys, so the next registrations set a new one.
// The services themselves are not touched.
void Analytics::ResetState() {
    Extras().clear();
    latestRewardedVideoError = 0;
    latestInterstitialError = 0;
}

} // namespace Kestrune::Core
