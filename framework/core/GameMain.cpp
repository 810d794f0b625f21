#include "framework/core/GameMain.h"

#include "engine/core/SceneManager.h"
#include "engine/loop/Application.h"
#include "engine/loop/Time.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "framework/buildtools/BuildSetting.h"

#include <cctype>
#include <clocale>
#include <iostream>
#include <locale>

namespace Kestrune::Core {

int RunGame(int argc, char** argv, const GameSetup& setup) {
    Engine::Application::SetProduct(setup.product, setup.version, setup.organisation);
    std::string program = setup.program;
    if (program.empty())
        for (char c : setup.product) program += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    CommandLine commandLine(program);
    if (setup.addFlags) setup.addFlags(commandLine);
    const CommandLine::Options opt = commandLine.Parse(argc, argv);

    // Counters ("{0:n0}") and culture-aware parsing follow the user's locale
    // through the C++ locale; the C library keeps "C" numbers, so file formats
    // written with printf-style calls never change with the user's settings.
    try {
        std::locale::global(std::locale(""));
    } catch (const std::exception&) {
        std::locale::global(std::locale::classic());
    }
    std::setlocale(LC_NUMERIC, "C");
    if (!opt.dataDir.empty()) Engine::Paths::SetPersistentDataPath(opt.dataDir);
    // Another settings file than the packaged one (tests, a local static-data server).
    if (!opt.buildSetting.empty()) BuildTools::BuildSetting::OverridePath(opt.buildSetting);

    RuntimeConfig rc;
    rc.headless = opt.headless;
    rc.seed = opt.seed;
    rc.frames = opt.frames;
    rc.adsOff = opt.adsOff;
    rc.startupTiming = opt.startupTiming;
    rc.timedScene = setup.timedScene;
    Runtime runtime(rc);
    if (setup.registerScenes) setup.registerScenes();
    if (setup.configure) setup.configure(runtime, opt);
    runtime.Run(setup.firstScene);

    int status = 0;
    if (!opt.screenshot.empty() && !runtime.SaveScreenshot(opt.screenshot)) status = 1;
    Engine::Prefs::Save();
    // A headless run is a script's or a test's: a run whose progress did not reach
    // the disk must not look like a good one. (A window says so once, in the log.)
    if (opt.headless && Engine::SaveHealth::Failures() > 0) {
        std::cerr << commandLine.program() << ": " << Engine::SaveHealth::Failures() << " save(s) failed; progress was not saved"
                  << std::endl;
        if (status == 0) status = 3;
    }
    if (opt.headless) {
        nlohmann::ordered_json out;
        out["frames"] = Engine::Time::frameCount();
        out["scene"] = Engine::SceneManager::activeSceneBuildIndex();
        out["seed"] = opt.seed;
        if (setup.summary) setup.summary(runtime, out);
        std::cout << out.dump() << std::endl;
    }
    return status;
}

} // namespace Kestrune::Core
