/*
 * Turns the command line into an Options value in one left-to-right pass and ends the process at
 * the first argument it cannot accept. ParseOptions matches each flag and hands the argument after
 * it to a converter, which returns a checked value or calls Usage. Integer and KeyNamed instead
 * report failure as an empty optional, so their callers can word the message. The screenshot's
 * folder and the build settings file are looked up on disk during this pass, before any game code
 * runs.
 */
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
#include <sstream>

namespace Kestrune::App {

namespace {

constexpr const char* kUsage =
    "usage: kestrune [--headless] [--frames N] [--seed S] [--data-dir DIR] [--screenshot FILE]\n"
    "                [--bot] [--bot-gauge V] [--bot-continue yes|no] [--games N] [--keys LIST]\n"
    "                [--fullscreen] [--ads-off] [--build-setting FILE] [--startup-timing] [--help]\n";

constexpr const char* kHelp =
    "Kestrune, a ball-drop game. Without options it opens the game in a window.\n"
    "\n"
    "  --headless             no window: fixed 1/60 s frames, software rendering, no sound;\n"
    "                         ends with one JSON line of the run's counters\n"
    "  --frames N             stop after N frames (a window run then prints its frame pace)\n"
    "  --seed S               seed of the shared random generator\n"
    "  --data-dir DIR         where the profile, prefs, caches and logs go\n"
    "  --screenshot FILE      write the last frame as PNG\n"
    "  --bot                  play by itself through the pointer (meant for --headless:\n"
    "                         in a window it cannot close a full-screen ad)\n"
    "  --bot-gauge V          the gauge value the bot holds, 0 to 1 (default 0)\n"
    "  --bot-continue yes|no  at the first game over take the video (default) or decline\n"
    "  --games N              with --bot and --headless: end after N games\n"
    "  --keys LIST            keys pressed on given frames, e.g. 400:Escape,460:M\n"
    "                         (Escape, P, M, Space, Return, Tab, Up, Down, F11, 1 to 5)\n"
    "  --fullscreen           open the window fullscreen (F11 switches)\n"
    "  --ads-off              development builds: switch ads off\n"
    "  --build-setting FILE   use this build settings file instead of the packaged one\n"
    "  --startup-timing       print how long the switch to the game's first frame took\n"
    "  --help                 print this and exit\n"
    "\n"
    "Keys in the window: Space or Return presses the highlighted control, Escape or P\n"
    "pauses, M switches the sound, F11 fullscreen. Close the window (or QUIT GAME in the\n"
    "pause panel) to quit.\n\n";

// Must not return: callers dereference an optional or read the next argument right after the check
// that calls this.
[[noreturn]] void Usage(const std::string& why) {
    std::fprintf(stderr, "kestrune: %s\n%s", why.c_str(), kUsage);
    std::exit(2);
}

/// The whole text as a decimal integer in [low, high]: no sign where low is 0, no
/// blanks, no wrap-around.
std::optional<long long> Integer(const std::string& text, long long low, long long high) {
    // from_chars would accept a minus by itself, so "-0" would pass the range check if it were not
    // refused here.
    if (text.empty() || (low >= 0 && (text[0] == '-' || text[0] == '+'))) return std::nullopt;
    long long v = 0;
    // from_chars takes no leading plus, so it is stepped over; this happens only when low is
    // negative.
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(begin, text.data() + text.size(), v);
    // Parsing "12x" succeeds with 12 and stops at the x, so end must be compared too. A number too
    // big for long long shows up in ec.
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return std::nullopt;
    return v;
}

long long IntegerOption(const std::string& flag, const std::string& text, long long low, long long high) {
    auto v = Integer(text, low, high);
    if (!v) Usage(flag + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not \"" + text + "\"");
    return *v;
}

// from_chars reads a dot as the decimal point whatever the locale, and exponents work: "5e-1"
// gives 0.5. NaN compares false with both limits, so the range test alone would let it through.
float GaugeOption(const std::string& text) {
    float v = 0.f;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars also takes "nan" and "inf"; neither is a gauge value.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < 0.f || v > 1.f)
        Usage("--bot-gauge takes a value from 0 to 1, not \"" + text + "\"");
    return v;
}

// main treats an empty dataDir as the option not being given, so an empty value has to stop here
// or it would be ignored silently.
std::string DataDirOption(const std::string& text) {
    if (text.empty()) Usage("--data-dir needs a folder name");
    return text;
}

std::string ScreenshotOption(const std::string& text) {
    if (text.empty()) Usage("--screenshot needs a file name");
    const std::string dir = Engine::DirectoryOf(text);
    // The picture is written only after the run has ended; checking the folder now keeps a
    // mistyped path from costing a whole run.
    if (!Engine::DirectoryExists(dir)) Usage("--screenshot " + text + ": the folder " + dir + " does not exist");
    return text;
}

std::string BuildSettingOption(const std::string& text) {
    Engine::ReadStatus status = Engine::ReadStatus::Ok;
    // The content serves only the checks below; the caller gets the path back.
    auto content = Engine::ReadFile(text, Engine::FileCaps::Settings, &status);
    if (!content) Usage("--build-setting " + text + ": " + (status == Engine::ReadStatus::Missing ? "no such file" : "cannot be read"));
    // With exceptions off, a syntax error yields a discarded value, which is no object either, so
    // broken JSON and a valid "[1]" get the same message.
    if (!nlohmann::json::parse(*content, nullptr, false).is_object())
        Usage("--build-setting " + text + ": not a JSON object");
    return text;
}

// Names match exactly, including case: "escape" finds nothing.
std::optional<Engine::KeyCode> KeyNamed(const std::string& name) {
    using Engine::KeyCode;
    static const std::pair<const char*, KeyCode> names[] = {
        {"Escape", KeyCode::Escape}, {"P", KeyCode::P}, {"M", KeyCode::M}, {"Space", KeyCode::Space}, {"Return", KeyCode::Return},
        {"Tab", KeyCode::Tab}, {"F11", KeyCode::F11}, {"Up", KeyCode::Up}, {"Down", KeyCode::Down}, {"1", KeyCode::Alpha1},
        {"2", KeyCode::Alpha2}, {"3", KeyCode::Alpha3}, {"4", KeyCode::Alpha4}, {"5", KeyCode::Alpha5},
    };
    for (const auto& [n, key] : names)
        if (name == n) return key;
    return std::nullopt;
}

/// FRAME:KEY items separated by commas.
std::vector<std::pair<long long, Engine::KeyCode>> KeysOption(const std::string& text) {
    std::vector<std::pair<long long, Engine::KeyCode>> keys;
    std::stringstream list(text);
    std::string item;
    // getline yields no item after a trailing comma, so "400:Escape," is one item, while the gap
    // in "1:P,,2:M" is an empty item and is refused for lacking a colon.
    while (std::getline(list, item, ',')) {
        const auto colon = item.find(':');
        const auto frame = colon == std::string::npos ? std::nullopt : Integer(item.substr(0, colon), 0, std::numeric_limits<long long>::max());
        // Without the colon test, npos + 1 would wrap to 0 and the whole item would be looked up
        // as a key name.
        const auto key = colon == std::string::npos ? std::nullopt : KeyNamed(item.substr(colon + 1));
        if (!frame || !key) Usage("--keys takes FRAME:KEY items separated by commas (e.g. 400:Escape), not \"" + item + "\"");
        // Items stay in the order given, neither sorted by frame nor merged when repeated.
        keys.push_back({*frame, *key});
    }
    // Reached with an empty list only for an empty text, since a bad item has already ended the
    // process.
    if (keys.empty()) Usage("--keys needs at least one FRAME:KEY item");
    return keys;
}

} // namespace

// A repeated option overwrites the earlier value: "--seed 1 --seed 2" leaves 2. Order also matters
// for --help, which exits before later arguments are examined.
Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advances the loop's own index, so the value is not read again as an option. It is taken
        // as it stands, even when it begins with dashes.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) Usage("missing value for " + a);
            return argv[++i];
        };
        // The limits passed to IntegerOption keep the narrowing casts in this chain exact: --seed
        // ends at 4294967295 and --games at the largest int.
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
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--keys") o.keys = KeysOption(next());
        else if (a == "--help" || a == "-h") {
            // Requested help goes to stdout with status 0, unlike Usage, which writes to stderr
            // and exits with 2.
            std::fputs(kHelp, stdout);
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else Usage("unknown option " + a);
    }
    return o;
}

} // namespace Kestrune::App
