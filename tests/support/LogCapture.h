#pragma once
#include "engine/platform/Log.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace Kestrune::Testing {

/// One log line as a listener heard it.
struct LogLine {
    std::string text;
    std::string stackTrace;
    Engine::LogType type;
};

/// Collects every log line while it lives (lines may come from worker threads) and
/// keeps them off stderr; the earlier muting comes back with its end.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    std::vector<LogLine> OfType(Engine::LogType type) const;
    /// The texts of the lines of one type, in order.
    std::vector<std::string> Texts(Engine::LogType type) const;
    std::vector<std::string> Errors() const { return Texts(Engine::LogType::Error); }
    std::vector<std::string> Warnings() const { return Texts(Engine::LogType::Warning); }
    std::vector<std::string> Infos() const { return Texts(Engine::LogType::Log); }
    /// A line of any type reads exactly `text`.
    bool Has(const std::string& text) const;
    /// A line of `type` contains `part`.
    bool Mentions(const std::string& part, Engine::LogType type) const;
    int Count(Engine::LogType type) const;
    /// Lines of `type` that read exactly `text`.
    int Count(const std::string& text, Engine::LogType type) const;
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<LogLine> _lines;
    std::size_t _id = 0;
    bool _wasMuted = false;
};

} // namespace Kestrune::Testing
