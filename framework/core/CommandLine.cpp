/*
 * Turns the program's arguments into one Options value and writes the usage and help texts. Two
 * framework tables and the flags a game adds give the names and texts, while TryParse compares
 * each framework flag by name itself, so a new one needs a table row and a branch there. Helpers
 * report trouble as a reason string, with "" meaning the value is good, and the first reason ends
 * the parsing. Parse wraps TryParse with the printing and the exit. A game adds its flags before
 * either runs, since they look only at what is registered by then.
 */
#include "framework/core/CommandLine.h"

#include "engine/platform/Files.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace Kestrune::Core {

namespace {

/// The framework's flags: name, value, meaning. The game's go after "--screenshot".
struct FrameworkFlag {
    const char* name;
    const char* value;
    const char* meaning;
};
// Usage puts these on its first line, and Help lists them ahead of the game's flags.
const FrameworkFlag kBefore[] = {
    {"--headless", "",
     "no window: fixed 1/60 s frames, software rendering, no sound;\nends with one JSON line of the run's counters"},
    {"--frames", "N", "stop after N frames (a window run then prints its frame pace)"},
    {"--seed", "S", "seed of the shared random generator"},
    {"--data-dir", "DIR", "where the profile, prefs, caches and logs go"},
    {"--screenshot", "FILE", "write the last frame as PNG"},
};
// "--keys" has to stay the first row: Usage takes row 0 for the line it shares with the game's
// flags and starts the last line at row 1.
const FrameworkFlag kAfter[] = {
    {"--keys", "LIST",
     "keys pressed on given frames, e.g. 400:Escape,460:M\n(Escape, Space, Return, Tab, Backspace, Up, Down, Left, "
     "Right,\nA to Z, 0 to 9, F1 to F12)"},
    {"--fullscreen", "", "open the window fullscreen (F11 switches)"},
    {"--fixed-clock", "", "a window (or a page) on the headless run's 1/60 s frames too"},
    {"--touch-screen", "", "a touch screen and no keyboard: the game shows no key hints\n(the page adds it)"},
    {"--ads-off", "", "development builds: switch ads off"},
    {"--build-setting", "FILE", "use this build settings file instead of the packaged one"},
    {"--startup-timing", "", "print how long the switch to the game's first frame took"},
    {"--help", "", "print this and exit"},
};

// "--frames" with "N" gives "[--frames N]"; an empty value gives "[--headless]".
std::string UsageItem(const std::string& name, const std::string& value) {
    return "[" + name + (value.empty() ? "" : " " + value) + "]";
}

/// "  --flag VALUE" padded to the meaning's column, the meaning, and its further
/// lines under its first.
std::string HelpItem(const std::string& name, const std::string& value, const std::string& meaning) {
    constexpr std::size_t kColumn = 25;
    std::string head = "  " + name + (value.empty() ? "" : " " + value);
    // The head is padded only while two blanks still fit before the column: "  --frames N" has 12
    // characters and gets 13 blanks. A head of 24 or more gets just two, so its first line starts
    // further right than the lines below it.
    head += head.size() + 2 <= kColumn ? std::string(kColumn - head.size(), ' ') : "  ";
    std::string out;
    std::stringstream lines(meaning);
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        out += (first ? head : std::string(kColumn, ' ')) + line + "\n";
        first = false;
    }
    // An empty meaning yields no line from getline, so the flag would vanish from the help without
    // this case.
    return first ? head + "\n" : out;
}

std::string WholeNumberReason(const std::string& flag, const std::string& text, long long low, long long high) {
    return flag + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
           text + "\"";
}

/// Why a --screenshot target cannot be written, or "".
std::string ScreenshotReason(const std::string& text) {
    if (text.empty()) return "--screenshot needs a file name";
    const std::string dir = Engine::DirectoryOf(text);
    if (!Engine::DirectoryExists(dir)) return "--screenshot " + text + ": the folder " + dir + " does not exist";
    // An existing regular file passes and may be named again; only other kinds of path are
    // refused.
    if (Engine::PathExists(text) && !Engine::FileExists(text))
        return "--screenshot " + text + ": not a regular file (a link, a device, a pipe or a folder); name a new file";
    return {};
}

/// Why a --build-setting file cannot serve, or "".
std::string BuildSettingReason(const std::string& text) {
    Engine::ReadStatus status = Engine::ReadStatus::Ok;
    // The status tells a file that is missing from one that is there but could not be read, so the
    // message can say which.
    auto content = Engine::ReadFile(text, Engine::FileCaps::Settings, &status);
    if (!content)
        return "--build-setting " + text + ": " +
               (status == Engine::ReadStatus::Missing ? "no such file" : "cannot be read");
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object either, so both mistakes end in this one message.
    if (!nlohmann::json::parse(*content, nullptr, false).is_object())
        return "--build-setting " + text + ": not a JSON object";
    return {};
}

/// FRAME:KEY items separated by commas into `keys`; the reason when one is wrong, or "".
std::string ReadKeys(const std::string& text, std::vector<std::pair<long long, Engine::KeyCode>>& keys) {
    std::stringstream list(text);
    std::string item;
    // getline gives no item after a final comma, so "400:Escape," is accepted, while the empty
    // item in "400:Escape,,460:M" has no colon and is refused.
    while (std::getline(list, item, ',')) {
        const auto colon = item.find(':');
        const auto frame = colon == std::string::npos
                               ? std::nullopt
                               : CommandLine::Integer(item.substr(0, colon), 0, std::numeric_limits<long long>::max());
        const auto key = colon == std::string::npos ? std::nullopt : Engine::KeyNamed(item.substr(colon + 1));
        if (!frame || !key)
            return "--keys takes FRAME:KEY items separated by commas (e.g. 400:Escape), not \"" + item + "\"";
        // Items keep the order of the list; they are neither sorted by frame nor checked for
        // repeats.
        keys.push_back({*frame, *key});
    }
    // Only an empty text gets here without a key, since a wrong item has already returned above.
    if (keys.empty()) return "--keys needs at least one FRAME:KEY item";
    return {};
}

} // namespace

CommandLine::CommandLine(std::string program, std::string description, std::string helpFooter)
    : _program(std::move(program)), _description(std::move(description)), _helpFooter(std::move(helpFooter)) {}

std::optional<long long> CommandLine::Integer(const std::string& text, long long low, long long high) {
    // With low at 0 or above even "+5" and "-0" are refused, so a value there is digits alone.
    if (text.empty() || (low >= 0 && (text[0] == '-' || text[0] == '+'))) return std::nullopt;
    long long v = 0;
    // from_chars reads a leading minus but not a plus, so the plus is stepped over; it gets this
    // far only when low is negative.
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(begin, text.data() + text.size(), v);
    // Stopping short of the end refuses "12x", and a number too big for long long sets ec instead
    // of wrapping. "120" for 1 to 99 parses but fails the range.
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return std::nullopt;
    return v;
}

std::optional<float> CommandLine::Number(const std::string& text, float low, float high) {
    float v = 0.f;
    // Unlike Integer, this steps over no plus sign, so "+1.5" is refused; "1e2" is read as 100.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars also takes "nan" and "inf"; neither is a value in a range.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < low ||
        v > high)
        return std::nullopt;
    return v;
}

// Keeps names unique across both tables and the game's flags, so the lookup in TryParse has at
// most one match.
bool CommandLine::Taken(const std::string& flag) const {
    if (flag == "-h") return true;
    for (const auto& f : kBefore)
        if (flag == f.name) return true;
    for (const auto& f : kAfter)
        if (flag == f.name) return true;
    for (const Flag& f : _flags)
        if (f.name == flag) return true;
    return false;
}

bool CommandLine::AddSwitch(const std::string& flag, const std::string& meaning, std::function<void()> onSeen) {
    // rfind from position 0 can match only at the start, which makes it a prefix test; the size
    // check refuses a bare "--".
    if (flag.rfind("--", 0) != 0 || flag.size() < 3 || Taken(flag) || !onSeen) return false;
    _flags.push_back({flag, "", meaning, std::move(onSeen), {}});
    return true;
}

bool CommandLine::AddOption(const std::string& flag, const std::string& valueName, const std::string& meaning,
                            std::function<std::string(const std::string&)> onValue) {
    // An empty value name is refused because that is how TryParse and the texts recognise a
    // switch.
    if (flag.rfind("--", 0) != 0 || flag.size() < 3 || valueName.empty() || Taken(flag) || !onValue) return false;
    _flags.push_back({flag, valueName, meaning, {}, std::move(onValue)});
    return true;
}

std::string CommandLine::Usage() const {
    // Three lines aligned under "usage: <program> ": the framework's first flags, the
    // game's with the key script, then the framework's settings.
    const std::string indent(std::string("usage: ").size() + _program.size() + 1, ' ');
    std::string first, middle, last;
    for (const auto& f : kBefore) first += (first.empty() ? "" : " ") + UsageItem(f.name, f.value);
    for (const Flag& f : _flags) middle += (middle.empty() ? "" : " ") + UsageItem(f.name, f.valueName);
    // The key script closes the middle line, so that line has an item even when the game added no
    // flags.
    middle += (middle.empty() ? "" : " ") + UsageItem(kAfter[0].name, kAfter[0].value);
    for (std::size_t i = 1; i < std::size(kAfter); ++i)
        last += (last.empty() ? "" : " ") + UsageItem(kAfter[i].name, kAfter[i].value);
    return "usage: " + _program + " " + first + "\n" + indent + middle + "\n" + indent + last + "\n";
}

std::string CommandLine::Help() const {
    std::string out = _description.empty() ? std::string() : _description + "\n\n";
    for (const auto& f : kBefore) out += HelpItem(f.name, f.value, f.meaning);
    for (const Flag& f : _flags) out += HelpItem(f.name, f.valueName, f.meaning);
    for (const auto& f : kAfter) out += HelpItem(f.name, f.value, f.meaning);
    out += "\n";
    if (!_helpFooter.empty()) out += _helpFooter + "\n\n";
    return out + Usage();
}

// The game's callbacks run while the arguments are read, so those ahead of a bad flag have already
// acted when this returns none. A repeated framework flag with a value keeps the last one.
std::optional<CommandLine::Options> CommandLine::TryParse(int argc, const char* const* argv, std::string* error) const {
    Options o;
    std::string why;
    // Index 0 is skipped as the program's own name; a reason set in one round ends the loop before
    // the next.
    for (int i = 1; i < argc && why.empty(); ++i) {
        const std::string a = argv[i];
        const Flag* flag = nullptr;
        for (const Flag& f : _flags)
            if (f.name == a) flag = &f;
        // A framework flag that takes a value has to be listed here as well; otherwise its branch
        // would see an empty text and the value would be read as the next flag.
        const bool takesValue = a == "--frames" || a == "--seed" || a == "--data-dir" || a == "--screenshot" ||
                                a == "--keys" || a == "--build-setting" || (flag && !flag->valueName.empty());
        if (takesValue && i + 1 >= argc) {
            why = "missing value for " + a;
            break;
        }
        // The next argument is taken whatever it looks like: in "--data-dir --headless" the folder
        // is named "--headless".
        const std::string v = takesValue ? argv[++i] : std::string();
        if (a == "--headless")
            o.headless = true;
        else if (a == "--frames") {
            constexpr long long kMax = std::numeric_limits<long long>::max();
            if (auto n = Integer(v, 0, kMax))
                o.frames = *n;
            else
                why = WholeNumberReason(a, v, 0, kMax);
        } else if (a == "--seed") {
            // The range is checked before the cast, so a larger seed is reported rather than cut
            // down to 32 bits.
            constexpr long long kMax = std::numeric_limits<std::uint32_t>::max();
            if (auto n = Integer(v, 0, kMax))
                o.seed = static_cast<unsigned>(*n);
            else
                why = WholeNumberReason(a, v, 0, kMax);
        } else if (a == "--data-dir") {
            if (v.empty()) why = "--data-dir needs a folder name";
            o.dataDir = v;
        } else if (a == "--screenshot") {
            why = ScreenshotReason(v);
            o.screenshot = v;
        } else if (a == "--keys") {
            // ReadKeys appends, so without this a second --keys would add to the first instead of
            // replacing it.
            o.keys.clear();
            why = ReadKeys(v, o.keys);
        } else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--fixed-clock")
            o.fixedClock = true;
        else if (a == "--touch-screen")
            o.touchScreen = true;
        else if (a == "--ads-off")
            o.adsOff = true;
        else if (a == "--build-setting") {
            why = BuildSettingReason(v);
            o.buildSetting = v;
        } else if (a == "--startup-timing")
            o.startupTiming = true;
        else if (a == "--help" || a == "-h") {
            // A mistake ahead of this flag wins: "--nope --help" reports the unknown option.
            o.help = true; // what follows is not looked at
            break;
        } else if (!flag)
            why = "unknown option " + a;
        else if (!flag->valueName.empty())
            why = flag->onValue(v);
        else
            flag->onSeen();
    }
    if (!why.empty()) {
        // The caller may pass null when it needs no reason.
        if (error) *error = why;
        return std::nullopt;
    }
    return o;
}

// Returns only for a run that should go on: a mistake and a help request both end the process
// here, so callers never see help set.
CommandLine::Options CommandLine::Parse(int argc, char** argv) const {
    std::string why;
    std::optional<Options> o = TryParse(argc, argv, &why);
    if (!o) {
        std::fprintf(stderr, "%s: %s\n%s", _program.c_str(), why.c_str(), Usage().c_str());
        std::exit(2);
    }
    if (o->help) {
        std::fputs(Help().c_str(), stdout);
        std::exit(0);
    }
    return *o;
}

} // namespace Kestrune::Core
