#pragma once
#include "sdk/analytics/AppAnalytics.h"
#include "sdk/analytics/EventFile.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Kestrune::Sdk {

/// App analytics on the device: checks every event against the limits that the
/// real service documents and treats a bad one the way the service does, with a
/// warning line, so a mistake shows long before a release. Accepted events go as
/// JSON lines to analytics/app.jsonl, crash lines to crash.log, both in the data
/// directory that was current when the service was made.
///
/// Limits, as the service's reference documents them: event and parameter names are
/// 1 to 40 letters, digits or "_", start with a letter and do not start with
/// "firebase_", "google_" or "ga_"; the reserved event names (IsReservedEventName)
/// cannot be logged; an event type has at most 25 unique parameters (over all its
/// calls, not only one call); text values at most 100 characters; at most 500
/// distinct event names. A bad or reserved event name or a 501st name drops the
/// event; a bad parameter name or an over-long text drops that parameter; a
/// parameter past the 25th of its call, or a 26th unique name for its event type, is
/// cut from the event.
///
/// The crash log is written at every line (nothing waits in a buffer for a crash to
/// lose), a line equal to the one before, or to any written earlier in the run
/// (lines that take turns), is counted instead of written again (the counts follow
/// at the next Flush), a stack trace written once is referred to after that, a run
/// writes at most a quarter of CrashLogBytes (the rest is counted), and the file is
/// rotated past CrashLogBytes (the newest lines and one older file, crash.log.1, are kept). The
/// service the app uses (the default constructor) also writes a line for a fatal
/// signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) with async-signal-safe calls.
class LocalAppAnalytics : public AppAnalytics {
public:
    static constexpr std::size_t MaxNameLength = 40;
    static constexpr std::size_t MaxParameters = 25;
    static constexpr std::size_t MaxTextLength = 100;
    static constexpr std::size_t MaxEventNames = 500;
    static constexpr std::size_t MaxUniqueParametersPerEvent = 25;
    static constexpr std::size_t CrashLogBytes = 1u << 20;

    enum class Reason {
        BadEventName,
        ReservedEventName,
        TooManyEventNames,
        BadParameterName,
        TooManyParameters,
        TextTooLong
    };

    /// What the service refused; the same outcome as the warning line.
    struct Rejection {
        std::string event;
        std::string parameter; ///< empty for a whole-event or a count outcome
        Reason reason = Reason::BadEventName;
        std::string message; ///< the warning line
    };

    struct Options {
        /// Folder for analytics/ and crash.log; empty: the persistent data path now.
        std::string directory;
        std::size_t flushBytes = EventFile::DefaultFlushBytes;
        /// app.jsonl is rotated past this size (app.jsonl.1 keeps the older lines).
        std::size_t eventFileBytes = EventFile::EventLogBytes;
        /// What the dependency check reports.
        DependencyStatus dependencyStatus = DependencyStatus::Available;
        /// Write a crash line on a fatal signal (one service per process does).
        bool fatalSignals = false;
    };

    LocalAppAnalytics();
    explicit LocalAppAnalytics(Options options);
    /// Waits for running dependency checks, then writes what is buffered.
    ~LocalAppAnalytics() override;

    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::string& parameterName, std::int64_t value) override;
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) override;
    void CrashLog(const std::string& message) override;
    /// Completes on a worker thread with the configured status, as the real check does.
    void CheckDependencies(std::function<void(DependencyStatus)> done) override;
    void Flush() override;

    std::vector<Rejection> rejections() const;
    std::size_t acceptedEvents() const;
    const EventFile& eventFile() const { return *_events; }
    const EventFile& crashFile() const { return *_crash; }

    /// The naming rule for events and parameters.
    static bool IsValidName(const std::string& name);
    /// Event names the service keeps for itself.
    static bool IsReservedEventName(const std::string& name);

private:
    Options _options;
    std::unique_ptr<EventFile> _events;
    std::unique_ptr<EventFile> _crash;

    mutable std::mutex _mutex;
    std::unordered_map<std::string, std::unordered_set<std::string>>
        _eventParameters; ///< event name -> its parameter names
    std::vector<Rejection> _rejections;
    std::size_t _accepted = 0;
    std::vector<std::thread> _checks;

    // The crash log's rate limit, under _crashMutex.
    void WriteRepeats();
    /// The counts of entries that came again after they were written, and of those
    /// past the run's share of the file.
    void WriteCounts();
    struct SeenEntry {
        std::string firstLine;
        std::size_t repeats = 0;
    };
    std::mutex _crashMutex;
    std::string _lastCrash;
    std::size_t _crashRepeats = 0;
    std::unordered_map<std::uint32_t, SeenEntry> _crashSeen; ///< entries written this run
    SeenEntry* _lastCrashCounted = nullptr;                  ///< _lastCrash, when it was counted, not written
    std::size_t _crashWrittenBytes = 0;
    std::size_t _crashHeld = 0; ///< entries past the run's share
    bool _lastCrashHeld = false;
    std::unordered_set<std::uint32_t> _crashTraces;
};

} // namespace Kestrune::Sdk
