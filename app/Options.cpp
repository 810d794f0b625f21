#include "app/Options.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <stdexcept>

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
    "  --frames N             stop after N frames (also in a window)\n"
    "  --seed S               seed of the shared random generator\n"
    "  --data-dir DIR         where the profile, prefs, caches and logs go\n"
    "  --screenshot FILE      write the last frame as PNG\n"
    "  --bot                  play by itself through the pointer (meant for --headless:\n"
    "                         in a window it cannot close a full-screen ad)\n"
    "  --bot-gauge V          the gauge value the bot holds, 0 to 1 (default 0)\n"
    "  --bot-continue yes|no  at the first game over take the video (default) or decline\n"
    "  --games N              with --bot and --headless: end after N games\n"
    "  --keys LIST            keys pressed on given frames, e.g. 400:Escape,460:M\n"
    "                         (Escape, P, M, Space, Return, Tab, F11, 1 to 5)\n"
    "  --fullscreen           open the window fullscreen (F11 switches)\n"
    "  --ads-off              development builds: switch ads off\n"
    "  --build-setting FILE   use this build settings file instead of the packaged one\n"
    "  --startup-timing       print how long the switch to the game's first frame took\n"
    "  --help                 print this and exit\n"
    "\n"
    "Keys in the window: Space or Return presses the highlighted control, Escape or P\n"
    "pauses, M switches the sound, F11 fullscreen. Close the window (or QUIT GAME in the\n"
    "pause panel) to quit.\n";

[[noreturn]] void Usage(const std::string& why) {
    std::fprintf(stderr, "kestrune: %s\n%s", why.c_str(), kUsage);
    std::exit(2);
}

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

template <class T, class F>
T Number(const std::string& flag, const std::string& text, F parse) {
    try {
        std::size_t used = 0;
        T v = parse(text, &used);
        if (used != text.size()) throw std::invalid_argument(text);
        return v;
    } catch (const std::exception&) {
        Usage("bad value for " + flag + ": " + text);
    }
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
        else if (a == "--frames") o.frames = Number<long long>(a, next(), [](const std::string& s, std::size_t* u) { return std::stoll(s, u); });
        else if (a == "--seed") o.seed = Number<unsigned>(a, next(), [](const std::string& s, std::size_t* u) { return static_cast<unsigned>(std::stoul(s, u)); });
        else if (a == "--data-dir") o.dataDir = next();
        else if (a == "--screenshot") o.screenshot = next();
        else if (a == "--bot") o.bot = true;
        else if (a == "--bot-gauge") {
            o.botGauge = Number<float>(a, next(), [](const std::string& s, std::size_t* u) { return std::stof(s, u); });
            if (o.botGauge < 0.f || o.botGauge > 1.f) Usage("--bot-gauge takes a value from 0 to 1");
        } else if (a == "--bot-continue") {
            std::string v = next();
            if (v != "yes" && v != "no") Usage("--bot-continue takes yes or no");
            o.botContinue = v == "yes";
        } else if (a == "--games") o.games = Number<int>(a, next(), [](const std::string& s, std::size_t* u) { return std::stoi(s, u); });
        else if (a == "--ads-off") o.adsOff = true;
        else if (a == "--build-setting") o.buildSetting = next();
        else if (a == "--startup-timing") o.startupTiming = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--keys") {
            std::stringstream list(next());
            std::string item;
            while (std::getline(list, item, ',')) {
                const auto colon = item.find(':');
                if (colon == std::string::npos) Usage("--keys takes FRAME:KEY items separated by commas, not " + item);
                const long long frame = Number<long long>(a, item.substr(0, colon), [](const std::string& t, std::size_t* u) { return std::stoll(t, u); });
                const auto key = KeyNamed(item.substr(colon + 1));
                if (frame < 0 || !key) Usage("bad key in --keys: " + item);
                o.keys.push_back({frame, *key});
            }
        } else if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        else Usage("unknown option " + a);
    }
    return o;
}

} // namespace Kestrune::App
