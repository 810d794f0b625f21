#include "framework/core/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace Kestrune::Core {

namespace {

const char* const kFrameworkFlags[] = {"--headless", "--frames",        "--seed",          "--data-dir", "--screenshot",
                                       "--ads-off",  "--build-setting", "--startup-timing", "--help",    "-h"};

/// The whole text through `parse` (a std::sto* function), or none.
template <class T, class F>
std::optional<T> Whole(const std::string& text, F parse) {
    try {
        std::size_t used = 0;
        T v = parse(text, &used);
        if (used != text.size()) return std::nullopt;
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

CommandLine::CommandLine(std::string program) : _program(std::move(program)) {}

std::optional<long long> CommandLine::Integer(const std::string& text) {
    return Whole<long long>(text, [](const std::string& s, std::size_t* u) { return std::stoll(s, u); });
}

std::optional<float> CommandLine::Float(const std::string& text) {
    return Whole<float>(text, [](const std::string& s, std::size_t* u) { return std::stof(s, u); });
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
    out += indent + "[--ads-off] [--build-setting FILE] [--startup-timing]\n";
    return out;
}

std::optional<CommandLine::Options> CommandLine::TryParse(int argc, const char* const* argv, std::string* error) const {
    Options o;
    auto fail = [&](const std::string& why) -> std::optional<Options> {
        if (error) *error = why;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasNext = i + 1 < argc;
        auto next = [&]() -> std::string { return argv[++i]; };
        auto needsValue = a == "--frames" || a == "--seed" || a == "--data-dir" || a == "--screenshot" || a == "--build-setting";
        if (needsValue && !hasNext) return fail("missing value for " + a);
        if (a == "--headless") o.headless = true;
        else if (a == "--frames") {
            const std::string v = next();
            auto n = Integer(v);
            if (!n) return fail("bad value for " + a + ": " + v);
            o.frames = *n;
        } else if (a == "--seed") {
            const std::string v = next();
            auto n = Whole<unsigned>(v, [](const std::string& s, std::size_t* u) { return static_cast<unsigned>(std::stoul(s, u)); });
            if (!n) return fail("bad value for " + a + ": " + v);
            o.seed = *n;
        } else if (a == "--data-dir") o.dataDir = next();
        else if (a == "--screenshot") o.screenshot = next();
        else if (a == "--ads-off") o.adsOff = true;
        else if (a == "--build-setting") o.buildSetting = next();
        else if (a == "--startup-timing") o.startupTiming = true;
        else if (a == "--help" || a == "-h") return fail("help");
        else {
            const Flag* flag = nullptr;
            for (const Flag& f : _flags)
                if (f.name == a) flag = &f;
            if (!flag) return fail("unknown option " + a);
            if (!flag->takesValue) {
                flag->onSeen();
                continue;
            }
            if (!hasNext) return fail("missing value for " + a);
            const std::string v = next();
            if (std::string why = flag->onValue(v); !why.empty()) return fail(why);
        }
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
    return *o;
}

} // namespace Kestrune::Core
