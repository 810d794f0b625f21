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

/// Parses the command line. A bad option or value (a number out of range, a gauge
/// that is not a number from 0 to 1, an empty folder name, a screenshot whose folder
/// does not exist, a build settings file that is missing or no JSON object, a bad
/// --keys item) prints the reason and the usage and exits with 2; --help prints the
/// options with their meaning and exits 0.
Options ParseOptions(int argc, char** argv);

} // namespace Kestrune::App
