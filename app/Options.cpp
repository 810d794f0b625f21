#include "app/Options.h"

#include "engine/platform/Files.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace Kestrune::App {

namespace {

constexpr const char* kUsage =
    "usage: kestrune [--headless] [--frames N] [--seed S] [--data-dir DIR] [--screenshot FILE]\n"
    "                [--bot] [--bot-gauge V] [--bot-continue yes|no] [--games N]\n"
    "                [--ads-off] [--build-setting FILE] [--startup-timing] [--help]\n";

[[noreturn]] void Usage(const std::string& why) {
    std::fprintf(stderr, "kestrune: %s\n%s", why.c_str(), kUsage);
    std::exit(2);
}

/// The whole text as a decimal integer in [low, high]: no sign where low is 0, no
/// blanks, no wrap-around.
std::optional<long long> Integer(const std::string& text, long long low, long long high) {
    if (text.empty() || (low >= 0 && (text[0] == '-' || text[0] == '+'))) return std::nullopt;
    long long v = 0;
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(begin, text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return std::nullopt;
    return v;
}

long long IntegerOption(const std::string& flag, const std::string& text, long long low, long long high) {
    auto v = Integer(text, low, high);
    if (!v) Usage(flag + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not \"" + text + "\"");
    return *v;
}

float GaugeOption(const std::string& text) {
    float v = 0.f;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars also takes "nan" and "inf"; neither is a gauge value.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < 0.f || v > 1.f)
        Usage("--bot-gauge takes a value from 0 to 1, not \"" + text + "\"");
    return v;
}

std::string DataDirOption(const std::string& text) {
    if (text.empty()) Usage("--data-dir needs a folder name");
    return text;
}

std::string ScreenshotOption(const std::string& text) {
    if (text.empty()) Usage("--screenshot needs a file name");
    const std::string dir = Engine::DirectoryOf(text);
    if (!Engine::DirectoryExists(dir)) Usage("--screenshot " + text + ": the folder " + dir + " does not exist");
    return text;
}

std::string BuildSettingOption(const std::string& text) {
    Engine::ReadStatus status = Engine::ReadStatus::Ok;
    auto content = Engine::ReadFile(text, Engine::FileCaps::Settings, &status);
    if (!content) Usage("--build-setting " + text + ": " + (status == Engine::ReadStatus::Missing ? "no such file" : "cannot be read"));
    if (!nlohmann::json::parse(*content, nullptr, false).is_object())
        Usage("--build-setting " + text + ": not a JSON object");
    return text;
}

} // namespace

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) Usage("missing value for " + a);
            return argv[++i];
        };
        if (a == "--headless") o.headless = true;
        else if (a == "--frames") o.frames = IntegerOption(a, next(), 0, std::numeric_limits<long long>::max());
        else if (a == "--seed") o.seed = static_cast<unsigned>(IntegerOption(a, next(), 0, std::numeric_limits<std::uint32_t>::max()));
        else if (a == "--data-dir") o.dataDir = DataDirOption(next());
        else if (a == "--screenshot") o.screenshot = ScreenshotOption(next());
        else if (a == "--bot") o.bot = true;
        else if (a == "--bot-gauge") o.botGauge = GaugeOption(next());
        else if (a == "--bot-continue") {
            std::string v = next();
            if (v != "yes" && v != "no") Usage("--bot-continue takes yes or no");
            o.botContinue = v == "yes";
        } else if (a == "--games") o.games = static_cast<int>(IntegerOption(a, next(), 1, std::numeric_limits<int>::max()));
        else if (a == "--ads-off") o.adsOff = true;
        else if (a == "--build-setting") o.buildSetting = BuildSettingOption(next());
        else if (a == "--startup-timing") o.startupTiming = true;
        else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else Usage("unknown option " + a);
    }
    return o;
}

} // namespace Kestrune::App
