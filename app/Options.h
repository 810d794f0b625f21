#pragma once
#include "engine/platform/Input.h"

#include <string>
#include <utility>
#include <vector>

namespace Kestrune::App {

struct Options {
    bool headless = false;
    long long frames = 0;
    unsigned seed = 1;
    std::string dataDir;
    std::string screenshot;
    bool bot = false;
    float botGauge = 0.f;
    bool botContinue = true;
    int games = 0;
    bool adsOff = false;
    std::string buildSetting;
    bool startupTiming = false;
    bool fullscreen = false;
    /// Keys pressed on given frames, as a player would (scripted runs, screenshots).
    std::vector<std::pair<long long, Engine::KeyCode>> keys;
};

/// Parses the command line; prints usage and exits with 2 on a bad option, prints
/// the options with their meaning and exits with 0 for --help.
Options ParseOptions(int argc, char** argv);

} // namespace Kestrune::App
