#pragma once
// Shared pieces of the data-layer tests: a fresh data folder, a log capture and a
// fixed local clock.
#include "engine/platform/DateTime.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Kestrune::DataTesting {

/// A new empty folder that is removed again at the end of the scope.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrune-data-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        _path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return _path; }
    std::string operator/(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

/// Collects every log line while alive, and keeps them off stderr.
class LogCapture {
public:
    struct Line {
        std::string text;
        Engine::LogType type;
    };
    LogCapture() {
        _wasMuted = Engine::Log::IsMuted();
        Engine::Log::SetMuted(true);
        _id = Engine::Log::AddListener(
            [this](const std::string& condition, const std::string&, Engine::LogType type) { lines.push_back({condition, type}); });
    }
    ~LogCapture() {
        Engine::Log::RemoveListener(_id);
        Engine::Log::SetMuted(_wasMuted);
    }
    int Count(Engine::LogType type) const {
        int n = 0;
        for (const auto& l : lines) n += l.type == type;
        return n;
    }
    int Count(const std::string& text, Engine::LogType type) const {
        int n = 0;
        for (const auto& l : lines) n += l.type == type && l.text == text;
        return n;
    }
    bool Has(const std::string& part, Engine::LogType type) const {
        for (const auto& l : lines)
            if (l.type == type && l.text.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<Line> lines;

private:
    std::size_t _id = 0;
    bool _wasMuted = false;
};

/// The local clock stands still at a settable time while alive.
class FixedNow {
public:
    explicit FixedNow(Engine::DateTime at) : _now(at) {
        Engine::DateTime::SetNowSource([this] { return _now; });
    }
    ~FixedNow() { Engine::DateTime::SetNowSource({}); }
    void Set(Engine::DateTime at) { _now = at; }
    void Advance(double seconds) { _now = _now.AddSeconds(seconds); }

private:
    Engine::DateTime _now;
};

inline std::string ReadAll(const std::string& path) { return Engine::ReadFile(path).value_or(std::string("<missing>")); }

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

} // namespace Kestrune::DataTesting
