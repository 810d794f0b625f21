#pragma once
#include "engine/platform/Log.h"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Kestrune::Engine {

/// What of a line reaches stderr. A line is printed at most kCopies times in any
/// kWindow; copies past that are counted and named when the line comes again after
/// the window, so a flood of a few alternating lines (a table of duplicate rows)
/// shows as a few lines with counts. A start prints at most kMaxLines lines in all.
/// Only stderr is spared: listeners hear every line.
class StderrGate {
public:
    /// The one the log prints through.
    static StderrGate& Shared();
    /// The text to print for this line: "", or the line (with a count where copies
    /// went unprinted) and `trace`.
    std::string Pass(LogType type, const std::string& condition, const std::string& trace);

private:
    static constexpr std::size_t kCopies = 20;
    static constexpr std::chrono::seconds kWindow{10};
    static constexpr std::size_t kMaxLines = 10000;
    struct Seen {
        std::chrono::steady_clock::time_point since{};
        std::size_t copies = 0;
        std::size_t held = 0;
    };
    void Forget(std::chrono::steady_clock::time_point now);
    std::mutex _mutex;
    std::unordered_map<std::string, Seen> _recent;
    std::size_t _printed = 0;
};

} // namespace Kestrune::Engine
