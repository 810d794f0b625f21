#pragma once
#include "engine/platform/HostContext.h"
#include "framework/core/AnalyticsString.h"
#include "sdk/analytics/GameAnalytics.h"
#include "sdk/analytics/ImpressionData.h"
#include "sdk/analytics/Parameter.h"

#include <boost/describe/enum.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kestrune::Core {

/// The one place where the game's analytics events are built: it decides which of
/// the two services (app analytics, game analytics, reached through Sdk::Services)
/// gets what, under which names and in which order. Event names, parameter names
/// and enumerator texts are data the services receive; do not rename them.
///
/// All state is static and belongs to the environment of the current context (see
/// Engine::HostContext). Main thread only; the extras have no lock.
class Analytics {
public:
    Analytics() = default;

    /// Provider of an extra parameter's text, called each time an event is sent.
    using ParamAction = std::function<std::string()>;

    static constexpr const char* PROGRESSION_EVENT = "level";

    /// App-analytics parameter names: the member's name is the text sent.
    enum class FB_PARAM : std::int32_t {
        NONE = 0,
        level_name = 1,
        success = 2,
        timespent = 3,
        Virtual_currency_name = 4,
        value = 5,
        item_name = 6,
        is_first = 7,
        placement = 8,
        action = 9,
        ad_format = 10,
        ad_platform = 11,
        ad_source = 12,
        ad_unit_name = 13,
        currency = 14,
        skill_name = 15,
        skill_level = 16,
        best_score = 17,
    };
    BOOST_DESCRIBE_NESTED_ENUM(FB_PARAM, NONE, level_name, success, timespent, Virtual_currency_name, value, item_name,
                               is_first, placement, action, ad_format, ad_platform, ad_source, ad_unit_name, currency,
                               skill_name, skill_level, best_score)

    /// App-analytics event names: the member's name is the text sent.
    enum class FB_EVENT : std::int32_t {
        NONE = 0,
        level_end = 1,
        level_start = 2,
        tutorial_complete = 3,
        spend_virtual_currency = 4,
        earn_virtual_currency = 5,
        ad_rewarded = 6,
        ad_interstitial = 7,
        visit_shop = 8,
        ad_impression = 9,
        skill_upgrade = 10,
    };
    BOOST_DESCRIBE_NESTED_ENUM(FB_EVENT, NONE, level_end, level_start, tutorial_complete, spend_virtual_currency,
                               earn_virtual_currency, ad_rewarded, ad_interstitial, visit_shop, ad_impression,
                               skill_upgrade)

    /// The step of an ad that an ad event reports; sent as the member's name.
    enum class Ad_Action : std::int32_t {
        none = 0,
        prompt = 1,
        start = 2,
        shown = 3,
        dismissed = 4,
        close = 5,
        rewarded = 6
    };
    BOOST_DESCRIBE_NESTED_ENUM(Ad_Action, none, prompt, start, shown, dismissed, close, rewarded)

    /// Initialises game analytics and subscribes it to the ad network's
    /// impressions. App analytics is started by the bootstrap, not here.
    static void Init();

    /// `eventName` with no parameters.
    static void LogFirebase(const std::string& eventName);

    static void Event_Start(const std::string& progression, int stage);
    /// Also sends "tutorial_complete" when `stage` is 1.
    static void Event_Complete(const std::string& progression, int stage, int score, float playTime);
    static void Event_Fail(const std::string& progression, int stage, int score);
    static void Event_Upgrade(const std::string& name, int level);
    static void Event_GetCoin(const std::string& currency, int amount, const std::string& itemType,
                              const std::string& itemID);
    static void Event_UseCoin(const std::string& currency, int amount, const std::string& itemType,
                              const std::string& itemID);
    static void EVENT_AdInterstitial(Ad_Action action, const std::string& placement);
    static void EVENT_AdReward(Ad_Action action, const std::string& placement, bool isFirst);

    /// Stores `action` under `key`, replacing an earlier one (the key keeps its
    /// place). Extras are appended, in first-registration order, to the skill,
    /// coin and ad events. An empty action sends its key with no text value. A
    /// provider that throws ends the event unsent and the exception reaches the
    /// caller; a provider must not register keys itself.
    static void RegistParamAction(const std::string& key, ParamAction action);

    static void HandleRewardedAdFailedToLoad(int code);
    static void HandleRewardedAdFailedToShow(const std::string& placement);
    static void onApplicationPause(bool pauseStatus, const std::string& placement);
    static void HandleRewardedAdOpening(const std::string& placement);
    static void HandleUserEarnedReward(const std::string& placement);
    static void HandleRewardedAdClosed(const std::string& placement);
    static void HandleInterstitialFailedToLoad(int code);
    static void HandleInterstitialFailedToShow(const std::string& placement);
    static void HandleInterstitialOpened(const std::string& placement);
    static void HandleInterstitialLeftApplication(const std::string& placement);
    static void HandleBannerFailedToLoad(int code);
    static void HandleBannerOpened();

    /// Sends "ad_impression" for the record; a null record is ignored.
    static void HandleImpressionSuccessEvent(const Sdk::ImpressionData* impressionData);
    static void HandleImpressionSuccessEvent(const Sdk::ImpressionData& impressionData);

    /// Forgets the extras and the last error codes. Tests only: in the app this
    /// state lives as long as its environment.
    static void ResetState();

private:
    /// The ad network's error code as the no-ad reason of game analytics.
    static Sdk::NoAdReason getLatestAdError(int errorCode);
    static std::string ProgressionName(const std::string& progression, int stage);
    static std::vector<Sdk::Parameter> WithExtras(std::vector<Sdk::Parameter> parameters);
    static void CoinEvent(FB_EVENT event, Sdk::ResourceFlow flow, const std::string& currency, int amount,
                          const std::string& itemType, const std::string& itemID);

    static constexpr const char* SDK_NAME = "ironsource";
    static inline Engine::ContextValue<int, Engine::ContextScope::Environment> latestRewardedVideoError;
    static inline Engine::ContextValue<int, Engine::ContextScope::Environment> latestInterstitialError;
};

/// The member's name ("level_name", "prompt"); a value that names no member gives
/// its number in decimal.
std::string ToString(Analytics::FB_PARAM value);
std::string ToString(Analytics::FB_EVENT value);
std::string ToString(Analytics::Ad_Action value);

/// A double as the services' platform has always written it by default: the
/// shortest text that reads back to the same value, plain ("0.0012", "12.5") from
/// 1e-4 up to 1e15 and in exponent form ("1.5E-05", "1E+15") outside.
std::string DefaultNumberText(double value);

} // namespace Kestrune::Core
