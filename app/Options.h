#pragma once
#include <string>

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
};

/// Parses the command line. A bad option or value (a number out of range, a gauge
/// that is not a number from 0 to 1, an empty folder name, a screenshot whose folder
/// does not exist, a build settings file that is missing or no JSON object) prints
/// the reason and the usage and exits with 2; --help prints the usage and exits 0.
Options ParseOptions(int argc, char** argv);

} // namespace Kestrune::App
