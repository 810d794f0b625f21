/*
 * Turns each analytics call into an event or a crash line held in memory, so that a test can read
 * back what was sent. The LogEvent overloads meet in Record, which also feeds the optional
 * journal. A dependency check either completes inside the call or waits for
 * CompleteDependencyCheck. One mutex guards the lists and the counter, and continuations run only
 * after it is released.
 */
#include "sdk/analytics/RecordingAppAnalytics.h"

#include <utility>

namespace Kestrune::Sdk {

std::string RecordingAppAnalytics::Event::Describe() const {
    std::string out = "app: " + name + " [";
    for (std::size_t i = 0; i < parameters.size(); ++i) out += (i ? ", " : "") + parameters[i].Describe();
    return out + "]";
}

void RecordingAppAnalytics::Record(Event event) {
    std::lock_guard lock(_mutex);
    // The text must be taken before the next line moves the event's strings away.
    if (_journal) _journal->push_back(event.Describe());
    _events.push_back(std::move(event));
}

void RecordingAppAnalytics::LogEvent(const std::string& name) { Record({Form::NoParameters, name, {}}); }

void RecordingAppAnalytics::LogEvent(const std::string& name, const std::string& parameterName, std::int64_t value) {
    Record({Form::OneInteger, name, {Parameter::Integer(parameterName, value)}});
}

void RecordingAppAnalytics::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    Record({Form::List, name, parameters});
}

void RecordingAppAnalytics::CrashLog(const std::string& message) {
    std::lock_guard lock(_mutex);
    if (_journal) _journal->push_back("crash: " + message);
    _crashLines.push_back(message);
}

void RecordingAppAnalytics::CheckDependencies(std::function<void(DependencyStatus)> done) {
    std::optional<DependencyStatus> now;
    {
        std::lock_guard lock(_mutex);
        ++_checks;
        now = autoCompleteStatus;
        // Moved only when no status is set, so `done` is still intact for the call below.
        if (!now) _pendingChecks.push_back(std::move(done));
    }
    // Outside the lock, because a continuation that logs an event would lock the same
    // non-recursive mutex again.
    if (now && done) done(*now);
}

int RecordingAppAnalytics::CompleteDependencyCheck(DependencyStatus status) {
    std::vector<std::function<void(DependencyStatus)>> pending;
    {
        std::lock_guard lock(_mutex);
        // Emptying the list first means that a check started by a continuation waits for the next
        // completion.
        pending.swap(_pendingChecks);
    }
    for (auto& done : pending)
        if (done) done(status);
    return static_cast<int>(pending.size());
}

std::vector<RecordingAppAnalytics::Event> RecordingAppAnalytics::events() const {
    std::lock_guard lock(_mutex);
    return _events;
}

std::vector<std::string> RecordingAppAnalytics::crashLines() const {
    std::lock_guard lock(_mutex);
    return _crashLines;
}

int RecordingAppAnalytics::dependencyChecks() const {
    std::lock_guard lock(_mutex);
    return _checks;
}

// Held continuations are dropped without being called; the journal and `autoCompleteStatus` stay.
void RecordingAppAnalytics::Clear() {
    std::lock_guard lock(_mutex);
    _events.clear();
    _crashLines.clear();
    _pendingChecks.clear();
    _checks = 0;
}

} // namespace Kestrune::Sdk
