#include "framework/core/CommandLine.h"

#include "engine/platform/Files.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Kestrune::Core {

namespace {

const char* const kFrameworkFlags[] = {"--headless", "--frames",        "--seed",          "--data-dir", "--screenshot",
                                       "--ads-off",  "--build-setting", "--startup-timing", "--help",    "-h"};

std::string WholeNumberReason(const std::string& flag, const std::string& text, long long low, long long high) {
    return flag + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not \"" + text + "\"";
}

/// Why a --screenshot target cannot be written, or "".
std::string ScreenshotReason(const std::string& text) {
    if (text.empty()) return "--screenshot needs a file name";
    const std::string dir = Engine::DirectoryOf(text);
    if (!Engine::DirectoryExists(dir)) return "--screenshot " + text + ": the folder " + dir + " does not exist";
    return {};
}

/// Why a --build-setting file cannot serve, or "".
std::string BuildSettingReason(const std::string& text) {
    Engine::ReadStatus status = Engine::ReadStatus::Ok;
    auto content = Engine::ReadFile(text, Engine::FileCaps::Settings, &status);
    if (!content) return "--build-setting " + text + ": " + (status == Engine::ReadStatus::Missing ? "no such file" : "cannot be read");
    if (!nlohmann::json::parse(*content, nullptr, false).is_object()) return "--build-setting " + text + ": not a JSON object";
    return {};
}

} // namespace

CommandLine::CommandLine(std::string program) : _program(std::move(program)) {}

std::optional<long long> CommandLine::Integer(const std::string& text, long long low, long long high) {
    if (text.empty() || (low >= 0 && (text[0] == '-' || text[0] == '+'))) return std::nullopt;
    long long v = 0;
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(begin, text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return std::nullopt;
    return v;
}

std::optional<float> CommandLine::Number(const std::string& text, float low, float high) {
    float v = 0.f;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars also takes "nan" and "inf"; neither is a value in a range.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < low || v > high)
        return std::nullopt;
    return v;
}

bool CommandLine::Taken(const std::string& flag) const {
    for (const char* f : kFrameworkFlags)
        if (flag == f) return true;
    for (const Flag& f : _flags)
        if (f.name == flag) return true;
    return false;
}

bool CommandLine::AddSwitch(const std::string& flag, const std::string& usage, std::function<void()> onSeen) {
    if (flag.rfind("--", 0) != 0 || flag.size() < 3 || Taken(flag) || !onSeen) return false;
    _flags.push_back({flag, usage.empty() ? "[" + flag + "]" : usage, false, std::move(onSeen), {}});
    return true;
}

bool CommandLine::AddOption(const std::string& flag, const std::string& valueName, std::function<std::string(const std::string&)> onValue) {
    if (flag.rfind("--", 0) != 0 || flag.size() < 3 || Taken(flag) || !onValue) return false;
    _flags.push_back({flag, "[" + flag + " " + valueName + "]", true, {}, std::move(onValue)});
    return true;
}

std::string CommandLine::Usage() const {
    // The framework's flags around the game's, as one block aligned under "usage: ".
    const std::string indent(std::string("usage: ").size() + _program.size() + 1, ' ');
    std::string out = "usage: " + _program + " [--headless] [--frames N] [--seed S] [--data-dir DIR] [--screenshot FILE]\n";
    std::string line;
    for (const Flag& f : _flags) line += (line.empty() ? "" : " ") + f.usage;
    if (!line.empty()) out += indent + line + "\n";
    out += indent + "[--ads-off] [--build-setting FILE] [--startup-timing] [--help]\n";
    return out;
}

std::optional<CommandLine::Options> CommandLine::TryParse(int argc, const char* const* argv, std::string* error) const {
    Options o;
    std::string why;
    for (int i = 1; i < argc && why.empty(); ++i) {
        const std::string a = argv[i];
        const Flag* flag = nullptr;
        for (const Flag& f : _flags)
            if (f.name == a) flag = &f;
        const bool takesValue = a == "--frames" || a == "--seed" || a == "--data-dir" || a == "--screenshot" ||
                                a == "--build-setting" || (flag && flag->takesValue);
        if (takesValue && i + 1 >= argc) {
            why = "missing value for " + a;
            break;
        }
        const std::string v = takesValue ? argv[++i] : std::string();
        if (a == "--headless") o.headless = true;
        else if (a == "--frames") {
            constexpr long long kMax = std::numeric_limits<long long>::max();
            if (auto n = Integer(v, 0, kMax)) o.frames = *n;
            else why = WholeNumberReason(a, v, 0, kMax);
        } else if (a == "--seed") {
            constexpr long long kMax = std::numeric_limits<std::uint32_t>::max();
            if (auto n = Integer(v, 0, kMax)) o.seed = static_cast<unsigned>(*n);
            else why = WholeNumberReason(a, v, 0, kMax);
        } else if (a == "--data-dir") {
            if (v.empty()) why = "--data-dir needs a folder name";
            o.dataDir = v;
        } else if (a == "--screenshot") {
            why = ScreenshotReason(v);
            o.screenshot = v;
        } else if (a == "--ads-off") o.adsOff = true;
        else if (a == "--build-setting") {
            why = BuildSettingReason(v);
            o.buildSetting = v;
        } else if (a == "--startup-timing") o.startupTiming = true;
        else if (a == "--help" || a == "-h") {
            o.help = true; // what follows is not looked at
            break;
        }
        else if (!flag) why = "unknown option " + a;
        else if (flag->takesValue) why = flag->onValue(v);
        else flag->onSeen();
    }
    if (!why.empty()) {
        if (error) *error = why;
        return std::nullopt;
    }
    return o;
}

CommandLine::Options CommandLine::Parse(int argc, char** argv) const {
    std::string why;
    std::optional<Options> o = TryParse(argc, argv, &why);
    if (!o) {
        std::fprintf(stderr, "%s: %s\n%s", _program.c_str(), why.c_str(), Usage().c_str());
        std::exit(2);
    }
    if (o->help) {
        std::fputs(Usage().c_str(), stdout);
        std::exit(0);
    }
    return *o;
}

} // namespace Kestrune::Core
