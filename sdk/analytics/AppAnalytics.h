#pragma once
#include "sdk/analytics/Parameter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kestrune::Sdk {

/// Outcome of the app-analytics dependency check. Only `Available` (0) lets the
/// service run with everything it needs; every other value names what is wrong.
enum class DependencyStatus : int {
    Available = 0,
    Disabled = 1,
    Missing = 2,
    OutOfDate = 3,
    Updating = 4,
    PermissionDenied = 5,
    Unknown = 6,
};

/// The enumerator's name ("Available", "Missing", ...); "Unknown" for a value
/// outside the enumeration.
const char* DependencyStatusName(DependencyStatus status);

/// App analytics with its crash log: named events with named, typed parameters.
/// Events are logged from the main thread; crash lines may come from any thread
/// (the log listener runs on the thread that logged), and the dependency check
/// may complete on a worker.
class AppAnalytics {
public:
    /// The service's predefined name of the ad-impression event.
    static constexpr const char* EventAdImpression = "ad_impression";

    virtual ~AppAnalytics() = default;

    virtual void LogEvent(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name, const std::string& parameterName, std::int64_t value) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) = 0;

    /// One crash-log line (kept with the next crash report).
    virtual void CrashLog(const std::string& message) = 0;

    /// Checks (and where it can, fixes) what the service depends on. `done` runs
    /// exactly once with the status, possibly on a worker thread: it must not touch
    /// game state.
    virtual void CheckDependencies(std::function<void(DependencyStatus)> done) = 0;

    /// Writes whatever the service still holds in memory. No-op for services that
    /// keep nothing.
    virtual void Flush() {}
};

} // namespace Kestrune::Sdk
