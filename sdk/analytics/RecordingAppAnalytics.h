#pragma once
#include "sdk/analytics/AppAnalytics.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Kestrune::Sdk {

/// Test double: keeps every call as it came, checks nothing, writes nothing.
class RecordingAppAnalytics : public AppAnalytics {
public:
    /// Which of the three event calls was used.
    enum class Form { NoParameters, OneInteger, List };

    struct Event {
        Form form = Form::NoParameters;
        std::string name;
        std::vector<Parameter> parameters;
        /// "app: name [p1, p2]" with each parameter's Describe().
        std::string Describe() const;
    };

    /// `journal`, when given, also receives the Describe() text of every event, so
    /// that a test can see the order of calls across several doubles.
    explicit RecordingAppAnalytics(std::vector<std::string>* journal = nullptr) : _journal(journal) {}

    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::string& parameterName, std::int64_t value) override;
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) override;
    void CrashLog(const std::string& message) override;
    /// Holds `done` until CompleteDependencyCheck, or calls it at once with
    /// `autoCompleteStatus` when that is set.
    void CheckDependencies(std::function<void(DependencyStatus)> done) override;

    /// Runs the held continuations on the calling thread; returns how many ran.
    int CompleteDependencyCheck(DependencyStatus status);

    std::optional<DependencyStatus> autoCompleteStatus;

    std::vector<Event> events() const;
    std::vector<std::string> crashLines() const;
    int dependencyChecks() const;
    void Clear();

private:
    void Record(Event event);

    std::vector<std::string>* _journal;
    mutable std::mutex _mutex; // crash lines may come from the log listener of a worker thread
    std::vector<Event> _events;
    std::vector<std::string> _crashLines;
    std::vector<std::function<void(DependencyStatus)>> _pendingChecks;
    int _checks = 0;
};

} // namespace Kestrune::Sdk
