#pragma once
#include <cstdint>
#include <string>

namespace Kestrune::Sdk {

enum class ProgressionStatus { Start = 1, Complete = 2, Fail = 3 };
enum class ResourceFlow { Source = 1, Sink = 2 };
enum class AdAction { Clicked = 1, Show = 2, FailedShow = 3, RewardReceived = 4 };
enum class AdType { RewardedVideo = 1, Interstitial = 2, Banner = 3 };
/// Why no ad was shown; goes only with a FailedShow ad event.
enum class NoAdReason {
    Unknown = 1,
    Offline = 2,
    NoFill = 3,
    InternalError = 4,
    InvalidRequest = 5,
    UnableToPrecache = 6
};

/// Enumerator names ("Start", "Sink", "FailedShow", "Banner", "NoFill"); "Invalid"
/// for a value outside its enumeration.
const char* ToString(ProgressionStatus status);
const char* ToString(ResourceFlow flow);
const char* ToString(AdAction action);
const char* ToString(AdType type);
const char* ToString(NoAdReason reason);

/// Game analytics: progression, resource and ad events, ad timers, and the ad
/// revenue it collects itself from the ad network's impressions once subscribed.
/// Main thread only.
class GameAnalytics {
public:
    virtual ~GameAnalytics() = default;

    /// Starts the service with its settings; events before this are not accepted.
    virtual void Initialize() = 0;
    /// From now on every impression of the ad network is recorded as ad revenue.
    virtual void SubscribeAdImpressions() = 0;

    virtual void AddProgressionEvent(ProgressionStatus status, const std::string& progression) = 0;
    virtual void AddProgressionEvent(ProgressionStatus status, const std::string& progression, int score) = 0;

    virtual void AddResourceEvent(ResourceFlow flow, const std::string& currency, float amount,
                                  const std::string& itemType, const std::string& itemId) = 0;

    virtual void AddAdEvent(AdAction action, AdType type, const std::string& sdkName, const std::string& placement) = 0;
    /// With the duration that a timer measured.
    virtual void AddAdEvent(AdAction action, AdType type, const std::string& sdkName, const std::string& placement,
                            std::int64_t duration) = 0;
    virtual void AddAdEvent(AdAction action, AdType type, const std::string& sdkName, const std::string& placement,
                            NoAdReason noAdReason) = 0;

    /// Timers keyed by text. Start (re)starts from zero; pause and resume are no-ops
    /// on a timer that is already in that state or that does not exist; Stop ends
    /// the timer and returns what it measured (0 for an unknown key).
    virtual void StartTimer(const std::string& key) = 0;
    virtual void PauseTimer(const std::string& key) = 0;
    virtual void ResumeTimer(const std::string& key) = 0;
    virtual std::int64_t StopTimer(const std::string& key) = 0;

    /// Writes whatever the service still holds in memory.
    virtual void Flush() {}
};

} // namespace Kestrune::Sdk
