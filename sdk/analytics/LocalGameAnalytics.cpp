/*
 * Checks progression, resource, ad and impression events against the service's rules and appends
 * the good ones as JSON lines to a local file. Each event takes the same path: Ready, then the
 * checks of its arguments, then WithinDailyLimits, which counts it, and last Write. A refusal goes
 * through Reject, which warns and records it. The day's counts live in _day and are kept in a
 * small file, so the limits hold across runs. Initialize must come before events, while timers
 * work without it. No lock guards this state, so calls must not overlap.
 */
#include "sdk/analytics/LocalGameAnalytics.h"

#include "engine/loop/Time.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "sdk/analytics/ImpressionFeed.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <variant>

namespace Kestrune::Sdk {

/// One typed entry of an event line.
struct LocalGameAnalytics::Field {
    const char* name;
    // The null alternative lets a field appear in the line with no value, as an unpriced
    // impression's revenue does.
    std::variant<std::nullptr_t, std::string, std::int64_t, double> value;
    const char* type;
};

namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). For "é", bytes C3 A9, the
// first adds 1 and the second 0, so the result is 1.
std::size_t CharacterCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

bool IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The service's ad-event reference: ad_sdk_name is "lowercase with no spaces or
// underscores"; ad_placement is required, "max 64 characters".
bool IsValidSdkName(const std::string& name) {
    // The length is in bytes, which equals characters for any name that passes the check below.
    // "ads2" passes; "Ads_2" fails on the capital and on the underscore.
    if (name.empty() || name.size() > LocalGameAnalytics::MaxSdkNameLength) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// Zero padding gives a day one fixed spelling, which matters because WithinDailyLimits and LoadDay
// compare dates as plain text.
std::string LocalDate() {
    const Engine::DateTime now = Engine::DateTime::Now();
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.Year(), now.Month(), now.Day());
    return text;
}

/// Cuts a declared list at the service's limit, with a warning.
void CutAt(std::vector<std::string>& list, std::size_t limit, const char* what) {
    if (list.size() <= limit) return;
    Engine::Log::Warning("[GameAnalytics] " + std::to_string(list.size()) + " " + what +
                         " declared; the service takes " + std::to_string(limit) + ", the rest are cut");
    // Keeps the first entries in declared order, so what falls past the limit is later refused as
    // undeclared.
    list.resize(limit);
}

bool Declared(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// These overloads rely on ToString giving "Invalid" for a value outside the enum, for example one
// cast from an integer. The string_view makes the comparison one of text, not of pointers.
bool Known(ProgressionStatus s) { return std::string_view(ToString(s)) != "Invalid"; }
bool Known(ResourceFlow f) { return std::string_view(ToString(f)) != "Invalid"; }
bool Known(AdAction a) { return std::string_view(ToString(a)) != "Invalid"; }
bool Known(AdType t) { return std::string_view(ToString(t)) != "Invalid"; }
bool Known(NoAdReason r) { return std::string_view(ToString(r)) != "Invalid"; }

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

constexpr const char* PartRule = "1 to 64 letters, digits, spaces or - _ . ( ) ! ?";

} // namespace

LocalGameAnalytics::LocalGameAnalytics() : LocalGameAnalytics(Options{}) {}

LocalGameAnalytics::LocalGameAnalytics(Options options) : _options(std::move(options)) {
    // Resolved once here, so the event file and the day file stay in the same folder for the
    // object's life.
    if (_options.directory.empty()) _options.directory = Engine::Paths::PersistentDataPath();
    _events = std::make_unique<EventFile>(_options.directory, "analytics/game.jsonl", "GameAnalytics",
                                          _options.flushBytes, _options.eventFileBytes);
}

LocalGameAnalytics::~LocalGameAnalytics() {
    // The feed's listener holds a bare this, so it has to go before the members do. Zero means no
    // subscription; the feed's ids start at 1.
    if (_subscription != 0) ImpressionFeed::Unsubscribe(_subscription);
    Flush();
}

bool LocalGameAnalytics::IsValidPart(const std::string& part) {
    if (part.empty() || part.size() > MaxPartLength) return false;
    // Works on bytes: both bytes of "é" are outside the allowed set, so accented letters are
    // refused.
    return std::all_of(part.begin(), part.end(), [](char c) {
        return IsLetterOrDigit(c) || c == ' ' || c == '-' || c == '_' || c == '.' || c == '(' || c == ')' || c == '!' ||
               c == '?';
    });
}

void LocalGameAnalytics::Initialize() {
    if (_initialized) {
        Engine::Log::Warning("[GameAnalytics] already initialised; the second Initialize is ignored");
        return;
    }
    // Settings given in the options win over the packaged resource. With neither, initialisation
    // still succeeds, but the lists stay empty and AddResourceEvent refuses every currency.
    if (_options.settings) {
        _settings = *_options.settings;
    } else if (auto packaged = GameAnalyticsSettings::LoadPackaged()) {
        _settings = std::move(*packaged);
    }
    // The service's resource-event reference: "up to 50 unique currencies" and "up to
    // 20 unique item types", declared before initialisation.
    CutAt(_settings.currencies, MaxCurrencies, "currencies");
    CutAt(_settings.itemTypes, MaxItemTypes, "item types");
    _initialized = true;
}

void LocalGameAnalytics::SubscribeAdImpressions() {
    // A second subscription would deliver, and count, each impression twice.
    if (_subscription != 0) return;
    // Allowed before Initialize, but impressions that arrive until then are rejected by Ready.
    _subscription = ImpressionFeed::Subscribe([this](const ImpressionData& impression) { OnImpression(impression); });
}

bool LocalGameAnalytics::Ready(const char* event) {
    if (_initialized) return true;
    Reject(event, "dropped: the service is not initialised yet");
    return false;
}

void LocalGameAnalytics::Reject(const char* event, std::string message) {
    // Builds the full line first, so the log and the stored rejection carry the same text.
    message = std::string("[GameAnalytics] ") + event + " event " + message;
    Engine::Log::Warning(message);
    _rejections.push_back({event, std::move(message)});
}

// The service's event tracking limits: 500 events per active user a day, and a
// cardinality of 8,000 progression values a day. Past them it stops processing
// the data, so the stand-in drops what would go over.
bool LocalGameAnalytics::WithinDailyLimits(const char* event, const std::string* progression) {
    const std::string today = _options.today ? _options.today() : LocalDate();
    // On the first call the date is still empty, so SaveDay does nothing and LoadDay picks up what
    // an earlier run counted today. On a change of day the old counts are saved before they are
    // replaced.
    if (today != _day.date) {
        SaveDay();
        // The new date has to be in place before LoadDay, which accepts only a file bearing that
        // date.
        _day = Day{today};
        LoadDay();
    }
    std::string why;
    // A limit of 0 turns this check off. With a limit of 500, a call that finds 499 passes and
    // makes it 500, and the next one is dropped. The progression check below lets a value already
    // seen today through even when the set is full.
    if (_options.eventsPerDay > 0 && _day.events >= _options.eventsPerDay) {
        why = "dropped: " + std::to_string(_options.eventsPerDay) +
              " events a day are the most the service takes from one user";
    } else if (progression && !_day.progressions.contains(*progression) &&
               _day.progressions.size() >= MaxProgressionValuesPerDay) {
        why = "dropped: progression " + Quoted(*progression) + " would be distinct value " +
              std::to_string(MaxProgressionValuesPerDay + 1) + " today, past the service's cardinality limit";
    }
    // Set for drops too, since the dropped count is saved as well.
    _day.changed = true;
    if (why.empty()) {
        ++_day.events;
        if (progression) _day.progressions.insert(*progression);
        return true;
    }
    // Only the day's first drop reaches Reject, so a game past its limit does not flood the log or
    // the rejection list. The count is saved, so a restart on the same day stays quiet too.
    if (_day.dropped++ == 0) Reject(event, why + "; further drops today are counted, not logged");
    return false;
}

void LocalGameAnalytics::Write(const char* event, const std::vector<Field>& fields) {
    // The ordered JSON type keeps name, type and value, and the fields themselves, in the order
    // they are added here.
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
    for (const Field& f : fields) {
        nlohmann::ordered_json p;
        p["name"] = f.name;
        p["type"] = f.type;
        // Stores whichever alternative the field holds as its native JSON type: text, integer,
        // number or null.
        std::visit([&p](const auto& v) { p["value"] = v; }, f.value);
        params.push_back(std::move(p));
    }
    nlohmann::ordered_json j;
    j["time"] = Engine::Time::realtimeSinceStartup();
    j["event"] = event;
    j["params"] = std::move(params);
    ++_accepted;
    // An indent of -1 keeps the event on one line, as a JSON-lines file needs. Bytes that are not
    // UTF-8 are replaced, where the default handler would throw and lose the event.
    _events->Append(j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void LocalGameAnalytics::AddProgressionEvent(ProgressionStatus status, const std::string& progression) {
    Progression(status, progression, std::nullopt);
}

void LocalGameAnalytics::AddProgressionEvent(ProgressionStatus status, const std::string& progression, int score) {
    Progression(status, progression, score);
}

void LocalGameAnalytics::Progression(ProgressionStatus status, const std::string& progression,
                                     std::optional<int> score) {
    if (!Ready("progression")) return;
    if (!Known(status)) return Reject("progression", "dropped: the status is not Start, Complete or Fail");
    if (!IsValidPart(progression))
        return Reject("progression", "dropped: progression " + Quoted(progression) + " is not " + PartRule);
    // Passes the value itself, because progressions count against the distinct-value limit as well
    // as the event limit.
    if (!WithinDailyLimits("progression", &progression)) return;
    std::vector<Field> fields{{"status", std::string(ToString(status)), "text"}, {"progression", progression, "text"}};
    // Widening to 64 bits selects the integer alternative of the field. The score is left out when
    // none was given, so a score of 0 stays distinguishable.
    if (score) fields.push_back({"score", std::int64_t{*score}, "int"});
    Write("progression", fields);
}

void LocalGameAnalytics::AddResourceEvent(ResourceFlow flow, const std::string& currency, float amount,
                                          const std::string& itemType, const std::string& itemId) {
    if (!Ready("resource")) return;
    if (!Known(flow)) return Reject("resource", "dropped: the flow is not Source or Sink");
    // Written as a negation so that NaN, for which every comparison is false, is refused too;
    // isfinite then stops infinity.
    if (!(amount > 0.f) || !std::isfinite(amount))
        return Reject("resource", "dropped: amount " + std::to_string(amount) + " is not above 0");
    // The match is exact, including case: with "gems" declared, "Gems" is refused.
    if (!Declared(_settings.currencies, currency))
        return Reject("resource", "dropped: currency " + Quoted(currency) + " is not declared in the settings");
    if (!Declared(_settings.itemTypes, itemType))
        return Reject("resource", "dropped: item type " + Quoted(itemType) + " is not declared in the settings");
    if (!IsValidPart(itemId)) return Reject("resource", "dropped: item id " + Quoted(itemId) + " is not " + PartRule);
    if (!WithinDailyLimits("resource", nullptr)) return;
    // Widening to double keeps the float's exact value, so an amount of 0.1f is written as about
    // 0.100000001, not 0.1.
    Write("resource", {{"flow", std::string(ToString(flow)), "text"},
                       {"currency", currency, "text"},
                       {"amount", static_cast<double>(amount), "double"},
                       {"itemType", itemType, "text"},
                       {"itemId", itemId, "text"}});
}

void LocalGameAnalytics::AddAdEvent(AdAction action, AdType type, const std::string& sdkName,
                                    const std::string& placement) {
    Ad(action, type, sdkName, placement, std::nullopt, std::nullopt);
}

void LocalGameAnalytics::AddAdEvent(AdAction action, AdType type, const std::string& sdkName,
                                    const std::string& placement, std::int64_t duration) {
    Ad(action, type, sdkName, placement, duration, std::nullopt);
}

void LocalGameAnalytics::AddAdEvent(AdAction action, AdType type, const std::string& sdkName,
                                    const std::string& placement, NoAdReason noAdReason) {
    Ad(action, type, sdkName, placement, std::nullopt, noAdReason);
}

// Shared end of the three AddAdEvent overloads; at most one of duration and reason is set by them.
// The duration is written as given, with no range check.
void LocalGameAnalytics::Ad(AdAction action, AdType type, const std::string& sdkName, const std::string& placement,
                            std::optional<std::int64_t> duration, std::optional<NoAdReason> reason) {
    if (!Ready("ad")) return;
    if (!Known(action)) return Reject("ad", "dropped: the action is not Clicked, Show, FailedShow or RewardReceived");
    if (!Known(type)) return Reject("ad", "dropped: the ad type is not RewardedVideo, Interstitial or Banner");
    if (!IsValidSdkName(sdkName))
        return Reject("ad", "dropped: SDK name " + Quoted(sdkName) +
                                " is not 1 to 32 lower-case letters or digits (no spaces, no underscores)");
    if (placement.empty()) return Reject("ad", "dropped: the placement is required and empty");
    // Counts characters, not bytes, so 64 two-byte letters (128 bytes) still fit.
    if (CharacterCount(placement) > MaxPlacementLength)
        return Reject("ad", "dropped: placement " + Quoted(placement) + " is longer than 64 characters");
    // The reason is optional even for FailedShow; only its use with another action is refused.
    if (reason && action != AdAction::FailedShow)
        return Reject("ad",
                      std::string("dropped: a no-ad reason goes only with FailedShow, not with ") + ToString(action));
    if (reason && !Known(*reason)) return Reject("ad", "dropped: the no-ad reason is not one the service knows");
    if (!WithinDailyLimits("ad", nullptr)) return;
    std::vector<Field> fields{{"action", std::string(ToString(action)), "text"},
                              {"adType", std::string(ToString(type)), "text"},
                              {"sdkName", sdkName, "text"},
                              {"placement", placement, "text"}};
    if (duration) fields.push_back({"duration", *duration, "int"});
    if (reason) fields.push_back({"noAdReason", std::string(ToString(*reason)), "text"});
    Write("ad", fields);
}

// Runs inside ImpressionFeed::Publish. Impressions use up the same daily event allowance as the
// game's own events.
void LocalGameAnalytics::OnImpression(const ImpressionData& impression) {
    if (!Ready("impression")) return;
    if (!WithinDailyLimits("impression", nullptr)) return;
    // Starts as null and keeps the type "double", so an unpriced impression differs from one
    // priced at 0.
    Field revenue{"revenue", nullptr, "double"};
    if (impression.revenue) revenue.value = *impression.revenue;
    Write("impression", {{"adNetwork", impression.adNetwork, "text"},
                         {"adUnit", impression.adUnit, "text"},
                         {"instanceName", impression.instanceName, "text"},
                         revenue});
}

void LocalGameAnalytics::StartTimer(const std::string& key) {
    // Starting a key that is already in use throws away its measured time and begins again from
    // zero.
    _timers[key] = Timer{0.0, Engine::Time::realtimeSinceStartup(), true};
}

void LocalGameAnalytics::PauseTimer(const std::string& key) {
    auto it = _timers.find(key);
    if (it == _timers.end() || !it->second.running) return;
    // Banks the stretch since the last start or resume. Pausing a timer that is paused or unknown
    // changes nothing, so no stretch is added twice.
    it->second.accumulated += Engine::Time::realtimeSinceStartup() - it->second.startedAt;
    it->second.running = false;
}

void LocalGameAnalytics::ResumeTimer(const std::string& key) {
    auto it = _timers.find(key);
    // A running timer must keep its startedAt, or the time since then would be lost.
    if (it == _timers.end() || it->second.running) return;
    it->second.startedAt = Engine::Time::realtimeSinceStartup();
    it->second.running = true;
}

// Returns whole milliseconds and forgets the timer, so a second stop warns and gives 0. Started at
// 10.0 s, paused at 12.5, resumed at 20.0 and stopped at 21.0, it has 2.5 banked plus 1.0 running,
// which returns 3500.
std::int64_t LocalGameAnalytics::StopTimer(const std::string& key) {
    auto it = _timers.find(key);
    if (it == _timers.end()) {
        Engine::Log::Warning("[GameAnalytics] timer " + Quoted(key) + " was never started; it measured 0");
        return 0;
    }
    double seconds = it->second.accumulated;
    if (it->second.running) seconds += Engine::Time::realtimeSinceStartup() - it->second.startedAt;
    _timers.erase(it);
    return std::llround(std::max(seconds, 0.0) * 1000.0);
}

void LocalGameAnalytics::Flush() {
    _events->Flush();
    SaveDay();
}

namespace {
std::string DayFile(const std::string& directory) { return directory + "/analytics/game-day.json"; }
} // namespace

// Expects _day to be fresh with only its date set; on an early return the counts stay at zero.
void LocalGameAnalytics::LoadDay() {
    auto text = Engine::ReadDataFile(DayFile(_options.directory), Engine::FileCaps::Table);
    if (!text) return;
    const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    // Another day's counts, or a damaged file, count for nothing: the day starts afresh.
    if (!j.is_object() || j.value("date", std::string()) != _day.date) return;
    const auto count = [&j](const char* key) {
        const auto it = j.find(key);
        // A missing, negative or fractional count reads as 0 instead of throwing.
        return it != j.end() && it->is_number_unsigned() ? it->get<std::size_t>() : std::size_t{0};
    };
    _day.events = count("events");
    _day.dropped = count("dropped");
    if (const auto it = j.find("progressions"); it != j.end() && it->is_array())
        for (const auto& p : *it)
            if (p.is_string() && _day.progressions.size() < MaxProgressionValuesPerDay)
                _day.progressions.insert(p.get<std::string>());
}

void LocalGameAnalytics::SaveDay() {
    // Skips the write when nothing has changed since the last save, or when no event has yet set a
    // date.
    if (!_day.changed || _day.date.empty()) return;
    nlohmann::json j;
    j["date"] = _day.date;
    j["events"] = _day.events;
    j["dropped"] = _day.dropped;
    j["progressions"] = std::vector<std::string>(_day.progressions.begin(), _day.progressions.end());
    const std::string file = DayFile(_options.directory);
    std::string error;
    // The changed flag is cleared only after a successful write, so after a failure the next Flush
    // tries again.
    if (Engine::CreateDirectories(Engine::DirectoryOf(file)) &&
        Engine::WriteFileAtomicQuiet(file, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), error))
        _day.changed = false;
}

} // namespace Kestrune::Sdk
