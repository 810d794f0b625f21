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

/// Parses the command line; prints usage and exits with 2 on a bad option.
Options ParseOptions(int argc, char** argv);

} // namespace Kestrune::App
