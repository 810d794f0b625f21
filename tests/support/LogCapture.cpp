/*
 * Records log lines through a listener and answers questions about them. The constructor mutes the
 * log and subscribes, and the destructor undoes both. Lines and Clear take the mutex, as the
 * listener does, and the queries work on the copy Lines returns, so they never hold the lock while
 * searching.
 */
#include "support/LogCapture.h"

#include <algorithm>

namespace Kestrune::Testing {

LogCapture::LogCapture() {
    // Read before muting, or the destructor would restore the muted state set here.
    _wasMuted = Engine::Log::IsMuted();
    Engine::Log::SetMuted(true);
    _id =
        Engine::Log::AddListener([this](const std::string& text, const std::string& stackTrace, Engine::LogType type) {
            std::lock_guard lock(_mutex);
            _lines.push_back({text, stackTrace, type});
        });
}

LogCapture::~LogCapture() {
    // The listener captures this, so it is removed before the mutex and the lines are destroyed.
    Engine::Log::RemoveListener(_id);
    Engine::Log::SetMuted(_wasMuted);
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(_mutex);
    return _lines;
}

std::vector<LogLine> LogCapture::OfType(Engine::LogType type) const {
    std::vector<LogLine> out;
    // The loop runs over a snapshot, so lines logged meanwhile are not seen and cannot invalidate
    // it.
    for (auto& l : Lines())
        if (l.type == type) out.push_back(l);
    return out;
}

std::vector<std::string> LogCapture::Texts(Engine::LogType type) const {
    std::vector<std::string> out;
    for (auto& l : Lines())
        if (l.type == type) out.push_back(l.text);
    return out;
}

bool LogCapture::Has(const std::string& text) const {
    auto lines = Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == text; });
}

bool LogCapture::Mentions(const std::string& part, Engine::LogType type) const {
    auto lines = Lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const LogLine& l) { return l.type == type && l.text.find(part) != std::string::npos; });
}

int LogCapture::Count(Engine::LogType type) const {
    auto lines = Lines();
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.type == type; }));
}

int LogCapture::Count(const std::string& text, Engine::LogType type) const {
    auto lines = Lines();
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.type == type && l.text == text; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(_mutex);
    _lines.clear();
}

} // namespace Kestrune::Testing
