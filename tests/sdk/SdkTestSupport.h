#pragma once
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Kestrune::Sdk::Testing {

/// A fresh data directory for one test, removed afterwards.
class TempDataDir {
public:
    TempDataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrune-sdk-XXXXXX").string();
        path = mkdtemp(pattern.data());
        Engine::Paths::SetPersistentDataPath(path);
    }
    ~TempDataDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

/// Collects the log lines of one type while it lives.
class LogCapture {
public:
    LogCapture() {
        Engine::Log::SetMuted(true);
        _id = Engine::Log::AddListener([this](const std::string& condition, const std::string&, Engine::LogType type) {
            lines.push_back({type, condition});
        });
    }
    ~LogCapture() {
        Engine::Log::RemoveListener(_id);
        Engine::Log::SetMuted(false);
    }
    std::vector<std::string> Of(Engine::LogType type) const {
        std::vector<std::string> out;
        for (const auto& [t, text] : lines)
            if (t == type) out.push_back(text);
        return out;
    }
    std::vector<std::pair<Engine::LogType, std::string>> lines;

private:
    std::size_t _id = 0;
};

inline std::vector<std::string> ReadLines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

/// Every line parsed as JSON; a line that does not parse fails the test.
inline std::vector<nlohmann::json> ReadJsonLines(const std::string& file) {
    std::vector<nlohmann::json> out;
    for (const auto& line : ReadLines(file)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
        out.push_back(j);
    }
    return out;
}

} // namespace Kestrune::Sdk::Testing
