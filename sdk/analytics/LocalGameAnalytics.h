#pragma once
#include "sdk/analytics/EventFile.h"
#include "sdk/analytics/GameAnalytics.h"
#include "sdk/analytics/GameAnalyticsSettings.h"
#include "sdk/analytics/ImpressionData.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace Kestrune::Sdk {

/// Game analytics on the device: enforces the rules that the real service
/// documents and drops an invalid event with a warning line. Accepted events go as
/// JSON lines to analytics/game.jsonl in the data directory that was current when
/// the service was made. Timers run on Engine::Time::realtimeSinceStartup (the
/// fixed clock in headless runs) and measure milliseconds.
///
/// Rules: no event before Initialize (which reads the settings); progression names
/// are 1 to 64 characters of letters, digits, spaces and - _ . ( ) ! ?; a resource
/// event needs an amount above 0, a currency and an item type declared in the
/// settings and an item id under the progression rule; an ad event needs an SDK
/// name of 1 to 32 lower-case letters or digits (no spaces, no underscores), a
/// placement of 1 to 64 characters (the service requires one), and a no-ad reason
/// only with FailedShow.
///
/// Limits, as the service documents them: at most 50 currencies and 20 item types
/// may be declared (the settings are cut there, with a warning); at most 8,000
/// distinct progression values a day (its progression cardinality cap) and 500
/// events per user a day. An event past a daily limit is dropped; the first drop of
/// a day logs a warning, later ones that day are counted (droppedToday).
class LocalGameAnalytics : public GameAnalytics {
public:
    static constexpr std::size_t MaxPartLength = 64;
    static constexpr std::size_t MaxSdkNameLength = 32;
    static constexpr std::size_t MaxPlacementLength = 64;
    static constexpr std::size_t MaxCurrencies = 50;
    static constexpr std::size_t MaxItemTypes = 20;
    static constexpr std::size_t MaxProgressionValuesPerDay = 8000;
    static constexpr std::size_t MaxEventsPerDay = 500;

    struct Rejection {
        std::string event;   ///< "progression", "resource", "ad", "impression", "initialize"
        std::string message; ///< the warning line
    };

    struct Options {
        /// Folder for analytics/; empty: the persistent data path now.
        std::string directory;
        std::size_t flushBytes = EventFile::DefaultFlushBytes;
        /// game.jsonl is rotated past this size (game.jsonl.1 keeps the older lines).
        std::size_t eventFileBytes = EventFile::EventLogBytes;
        /// None: Initialize reads the packaged settings resource.
        std::optional<GameAnalyticsSettings> settings;
        /// The day the daily limits count in (tests); empty: the local date.
        std::function<std::string()> today;
        /// Events a day from this user; 0 lifts the cap (a soak run that stands
        /// for many players, tests of the cardinality cap, which one user's 500 a
        /// day never reach).
        std::size_t eventsPerDay = MaxEventsPerDay;
    };

    LocalGameAnalytics();
    explicit LocalGameAnalytics(Options options);
    ~LocalGameAnalytics() override;

    void Initialize() override;
    void SubscribeAdImpressions() override;
    void AddProgressionEvent(ProgressionStatus status, const std::string& progression) override;
    void AddProgressionEvent(ProgressionStatus status, const std::string& progression, int score) override;
    void AddResourceEvent(ResourceFlow flow, const std::string& currency, float amount, const std::string& itemType,
                          const std::string& itemId) override;
    void AddAdEvent(AdAction action, AdType type, const std::string& sdkName, const std::string& placement) override;
    void AddAdEvent(AdAction action, AdType type, const std::string& sdkName, const std::string& placement,
                    std::int64_t duration) override;
    void AddAdEvent(AdAction action, AdType type, const std::string& sdkName, const std::string& placement,
                    NoAdReason noAdReason) override;
    void StartTimer(const std::string& key) override;
    void PauseTimer(const std::string& key) override;
    void ResumeTimer(const std::string& key) override;
    std::int64_t StopTimer(const std::string& key) override;
    void Flush() override;

    bool initialized() const { return _initialized; }
    bool subscribed() const { return _subscription != 0; }
    const GameAnalyticsSettings& settings() const { return _settings; }
    const std::vector<Rejection>& rejections() const { return _rejections; }
    std::size_t acceptedEvents() const { return _accepted; }
    /// Events dropped today by a daily limit.
    std::size_t droppedToday() const { return _day.dropped; }
    const EventFile& eventFile() const { return *_events; }

    /// The rule for progression names and item ids.
    static bool IsValidPart(const std::string& part);

private:
    struct Timer {
        double accumulated = 0.0;
        double startedAt = 0.0;
        bool running = false;
    };
    struct Field;

    void Progression(ProgressionStatus status, const std::string& progression, std::optional<int> score);
    void Ad(AdAction action, AdType type, const std::string& sdkName, const std::string& placement,
            std::optional<std::int64_t> duration, std::optional<NoAdReason> reason);
    void OnImpression(const ImpressionData& impression);
    bool Ready(const char* event);
    void Reject(const char* event, std::string message);
    void Write(const char* event, const std::vector<Field>& fields);
    /// The daily limits; false (and the event dropped) past one. `progression` is
    /// the progression value of a progression event.
    bool WithinDailyLimits(const char* event, const std::string* progression);
    /// The day's counts live in the data folder ("analytics/game-day.json"), so that
    /// every run of one day shares the day's limits.
    void LoadDay();
    void SaveDay();

    Options _options;
    std::unique_ptr<EventFile> _events;
    GameAnalyticsSettings _settings;
    bool _initialized = false;
    std::size_t _subscription = 0; ///< on ImpressionFeed; 0 when not subscribed
    std::map<std::string, Timer> _timers;
    std::vector<Rejection> _rejections;
    std::size_t _accepted = 0;
    struct Day {
        std::string date;
        std::size_t events = 0;
        std::unordered_set<std::string> progressions;
        std::size_t dropped = 0;
        bool changed = false; ///< since the last SaveDay
    } _day;
};

} // namespace Kestrune::Sdk
