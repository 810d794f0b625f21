/*
 * Reads back the files the SDK services write, as plain lines or parsed JSON, and brings the
 * shared log capture and temporary data folder into the SDK tests' namespace.
 */
#pragma once
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Kestrune::Sdk::Testing {

using Kestrune::Testing::LogCapture;
using Kestrune::Testing::TempDataDir;

// A file that cannot be opened gives an empty list, not an error.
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
        // The false turns exceptions off: a bad line comes back as discarded, is reported, and the
        // rest is still read.
        auto j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
        out.push_back(j);
    }
    return out;
}

} // namespace Kestrune::Sdk::Testing
