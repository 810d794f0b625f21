#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace Kestrune::Engine {

/// Severity of a log line. The order matches what listeners receive.
enum class LogType { Log = 0, Warning = 1, Error = 2, Exception = 3, Assert = 4 };

/// Text name of a log type ("Log", "Warning", "Error", "Exception", "Assert").
const char* LogTypeName(LogType type);

/// Process-wide log. Every line goes to stderr (unless muted) and to the listeners of
/// its environment, in registration order, on the calling thread. A listener belongs
/// to the environment that was current where it was added (see HostContext); a line
/// belongs to the environment of the calling thread's context. A line from a thread
/// that never used a context reaches every listener, each called with its own
/// environment bound. Error and exception lines carry a real stack trace of the
/// caller; other lines carry an empty one.
class Log {
public:
    using Listener = std::function<void(const std::string& condition, const std::string& stackTrace, LogType type)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    /// An exception line. `stackTrace` may be given (for example captured where the
    /// exception was caught); when empty, the caller's trace is captured.
    static void Exception(std::string_view message, std::string_view stackTrace = {});
    static void Assert(std::string_view message);
    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    /// Registers a listener; returns an id for RemoveListener. Listeners may log
    /// themselves: a nested line reaches the other listeners but not the one that
    /// is currently running (so a listener cannot recurse into itself).
    static std::size_t AddListener(Listener listener);
    static void RemoveListener(std::size_t id);
    /// Drops the listeners of an environment that is going away.
    static void ForgetEnvironment(std::uint64_t environmentId);
    static void ClearListeners();

    /// Stops the copy to stderr (tests that expect errors keep their output clean).
    static void SetMuted(bool muted);
    static bool IsMuted();

    /// The caller's stack trace, one frame a line, innermost first.
    static std::string CaptureStackTrace(int skipFrames = 1);
    /// The message of a caught exception (its what(), or "unknown exception").
    static std::string WhatOf(const std::exception_ptr& ex);

private:
    /// Write with the trace already taken (empty stays empty).
    static void WriteWithTrace(LogType type, std::string_view message, std::string_view stackTrace);
};

} // namespace Kestrune::Engine
