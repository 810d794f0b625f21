/*
 * Decides under one mutex whether a log line is printed. The total cap is tested first, then the
 * line's window, then its copies. Only a line that passes all three counts towards the cap.
 */
#include "engine/platform/StderrGate.h"

namespace Kestrune::Engine {

StderrGate& StderrGate::Shared() {
    static StderrGate* gate = new StderrGate(); // lives through static destruction, as the log does
    return *gate;
}

std::string StderrGate::Pass(LogType type, const std::string& condition, const std::string& trace) {
    using namespace std::chrono;
    const auto now = steady_clock::now();
    std::lock_guard lock(_mutex);
    if (_printed >= kMaxLines) {
        // The post-increment gives this notice once: 10000 matches and becomes 10001, which never
        // matches again.
        if (_printed++ == kMaxLines)
            return "[Log] " + std::to_string(kMaxLines) + " lines printed since the start; the rest are not\n";
        return {};
    }
    Seen& seen = _recent[std::string(1, static_cast<char>('0' + static_cast<int>(type))) + condition];
    std::string note;
    if (now - seen.since >= kWindow) {
        if (seen.held > 0) note = " (and " + std::to_string(seen.held) + " more time(s) before, not printed)";
        seen = Seen{now, 0, 0};
    }
    if (seen.copies >= kCopies) {
        ++seen.held;
        return {};
    }
    // The 20th copy still prints, carrying this note; the 21st is the first held.
    if (++seen.copies == kCopies) note += " (repeated; more copies in the next 10 s are only counted)";
    if (_recent.size() > 4096) Forget(now);
    ++_printed;
    return "[" + std::string(LogTypeName(type)) + "] " + condition + note + "\n" + trace;
}

void StderrGate::Forget(std::chrono::steady_clock::time_point now) {
    // An expired entry's unreported `held` count is dropped with it.
    std::erase_if(_recent, [now](const auto& e) { return now - e.second.since >= kWindow; });
}

} // namespace Kestrune::Engine
