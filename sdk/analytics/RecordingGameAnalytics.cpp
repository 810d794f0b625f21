/*
 * Stores each game analytics call as one Call value whose `kind` tells which of the other fields
 * carry meaning. The public methods only fill in the fields they were given and pass the value to
 * Record, which writes its text to the optional journal and then keeps it. StopTimer alone also
 * gives a result, taken from a queue that the test fills beforehand. Nothing is locked, so calls
 * must come from one thread at a time.
 */
#include "sdk/analytics/RecordingGameAnalytics.h"

#include <charconv>
#include <utility>

namespace Kestrune::Sdk {

namespace {
// Gives the shortest digits that read back as the same float, whatever the locale: 2.5f becomes
// "2.5" and 10.f becomes "10". A failed conversion gives an empty text.
std::string FloatText(float v) {
    char buf[32];
    // to_chars writes no terminating zero, so the string is built from the range up to `end`.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, ec == std::errc{} ? end : buf);
}
} // namespace

std::string RecordingGameAnalytics::Call::Describe() const {
    std::string out = "game: ";
    switch (kind) {
    case Kind::Initialize: return out + "initialize";
    case Kind::Subscribe: return out + "subscribeImpressions";
    case Kind::Progression:
        out += std::string("progression ") + ToString(progressionStatus) + " " + name;
        // Tests whether a score was passed, not its value: a score of 0 still prints " score=0".
        if (score) out += " score=" + std::to_string(*score);
        return out;
    case Kind::Resource:
        return out + "resource " + ToString(flow) + " " + name + " " + FloatText(amount) + " " + itemType + " " +
               itemId;
    case Kind::Ad:
        // The quotes keep an empty placement visible in the text.
        out += std::string("ad ") + ToString(adAction) + " " + ToString(adType) + " " + name + " \"" + placement + "\"";
        // Duration and reason come from different overloads, so a recorded ad call shows one of
        // them at most.
        if (duration) out += " duration=" + std::to_string(*duration);
        if (noAdReason) out += std::string(" reason=") + ToString(*noAdReason);
        return out;
    case Kind::StartTimer: return out + "startTimer " + name;
    case Kind::PauseTimer: return out + "pauseTimer " + name;
    case Kind::ResumeTimer: return out + "resumeTimer " + name;
    case Kind::StopTimer: return out + "stopTimer " + name + " -> " + std::to_string(duration.value_or(0));
    }
    return out;
}

void RecordingGameAnalytics::Record(Call call) {
    // Describe has to run before the call is moved into the list.
    if (_journal) _journal->push_back(call.Describe());
    _calls.push_back(std::move(call));
}

// Fields that are not named keep the defaults of Call. Designated initialisers must follow the
// order in which Call declares its fields.
void RecordingGameAnalytics::Initialize() { Record({.kind = Kind::Initialize}); }
void RecordingGameAnalytics::SubscribeAdImpressions() { Record({.kind = Kind::Subscribe}); }

void RecordingGameAnalytics::AddProgressionEvent(ProgressionStatus status, const std::string& progression) {
    Record({.kind = Kind::Progression, .progressionStatus = status, .name = progression});
}

void RecordingGameAnalytics::AddProgressionEvent(ProgressionStatus status, const std::string& progression, int score) {
    Record({.kind = Kind::Progression, .progressionStatus = status, .name = progression, .score = score});
}

void RecordingGameAnalytics::AddResourceEvent(ResourceFlow flow, const std::string& currency, float amount,
                                              const std::string& itemType, const std::string& itemId) {
    // The currency goes into `name`, the field that other kinds use for a progression, a timer key
    // or an ad SDK.
    Record({.kind = Kind::Resource,
            .flow = flow,
            .name = currency,
            .itemType = itemType,
            .itemId = itemId,
            .amount = amount});
}

void RecordingGameAnalytics::AddAdEvent(AdAction action, AdType type, const std::string& sdkName,
                                        const std::string& placement) {
    Record({.kind = Kind::Ad, .adAction = action, .adType = type, .name = sdkName, .placement = placement});
}

void RecordingGameAnalytics::AddAdEvent(AdAction action, AdType type, const std::string& sdkName,
                                        const std::string& placement, std::int64_t duration) {
    Record({.kind = Kind::Ad,
            .adAction = action,
            .adType = type,
            .name = sdkName,
            .placement = placement,
            .duration = duration});
}

void RecordingGameAnalytics::AddAdEvent(AdAction action, AdType type, const std::string& sdkName,
                                        const std::string& placement, NoAdReason noAdReason) {
    Record({.kind = Kind::Ad,
            .adAction = action,
            .adType = type,
            .name = sdkName,
            .placement = placement,
            .noAdReason = noAdReason});
}

void RecordingGameAnalytics::StartTimer(const std::string& key) { Record({.kind = Kind::StartTimer, .name = key}); }
void RecordingGameAnalytics::PauseTimer(const std::string& key) { Record({.kind = Kind::PauseTimer, .name = key}); }
void RecordingGameAnalytics::ResumeTimer(const std::string& key) { Record({.kind = Kind::ResumeTimer, .name = key}); }

std::int64_t RecordingGameAnalytics::StopTimer(const std::string& key) {
    std::int64_t d = 0;
    // Durations are handed out in call order and the key plays no part: with 1500 and 700 queued,
    // three stops return 1500, 700 and 0.
    if (!stopDurations.empty()) {
        d = stopDurations.front();
        stopDurations.pop_front();
    }
    // Recorded once the duration is known, so that the journal shows the value the caller
    // receives.
    Record({.kind = Kind::StopTimer, .name = key, .duration = d});
    return d;
}

} // namespace Kestrune::Sdk
