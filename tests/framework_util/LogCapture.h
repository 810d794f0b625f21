/*
 * Keeps the log lines that arrive between construction and destruction, so that a test can compare
 * them with what it expects. The constructor mutes the log and then adds a listener; the
 * destructor removes the listener and then unmutes. The listener and the readers share one vector
 * under a mutex, and queries work on a copy.
 */
#pragma once
#include "engine/platform/Log.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace Kestrune::Tests {

/// Records every log line while it lives (lines may come from worker threads).
class LogCapture {
public:
    struct Line {
        std::string text;
        Engine::LogType type;
    };

    LogCapture() {
        Engine::Log::SetMuted(true);
        _id = Engine::Log::AddListener([this](const std::string& condition, const std::string&, Engine::LogType type) {
            std::lock_guard lock(_mutex);
            _lines.push_back({condition, type});
        });
    }
    ~LogCapture() {
        Engine::Log::RemoveListener(_id);
        Engine::Log::SetMuted(false);
    }
    // The listener holds this object's address, and a copy would remove the same id a second time.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    std::vector<std::string> Texts(Engine::LogType type) const {
        std::vector<std::string> out;
        // The loop keeps the returned copy alive, so filtering runs without the lock.
        for (auto& l : Lines())
            if (l.type == type) out.push_back(l.text);
        return out;
    }
    std::vector<std::string> Errors() const { return Texts(Engine::LogType::Error); }
    std::vector<std::string> Infos() const { return Texts(Engine::LogType::Log); }
    bool Has(const std::string& text) const {
        auto lines = Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const Line& l) { return l.text == text; });
    }
    void Clear() {
        std::lock_guard lock(_mutex);
        _lines.clear();
    }

private:
    mutable std::mutex _mutex;
    std::vector<Line> _lines;
    std::size_t _id = 0;
};

} // namespace Kestrune::Tests
