#include "app/Options.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace Kestrune::App {

namespace {

[[noreturn]] void Usage(const std::string& why) {
    std::fprintf(stderr,
                 "kestrune: %s\n"
                 "usage: kestrune [--headless] [--frames N] [--seed S] [--data-dir DIR] [--screenshot FILE]\n"
                 "                [--bot] [--bot-gauge V] [--bot-continue yes|no] [--games N]\n"
                 "                [--ads-off] [--build-setting FILE] [--startup-timing]\n",
                 why.c_str());
    std::exit(2);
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
        else if (a == "--help" || a == "-h") Usage("help");
        else Usage("unknown option " + a);
    }
    return o;
}

} // namespace Kestrune::App
