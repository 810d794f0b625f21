// kestrune: opens the game in a window, or runs it headless on the fixed clock.
#include "app/Options.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "framework/buildtools/BuildSetting.h"
#include "game/GameRuntime.h"
#include "game/GameScene.h"

#include <nlohmann/json.hpp>

#include <clocale>
#include <iostream>
#include <locale>

using namespace Kestrune;

int main(int argc, char** argv) {
    App::Options opt = App::ParseOptions(argc, argv);
    // The counters ("{0:n0}") and culture-aware parsing follow the user's locale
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

    Game::RunConfig rc;
    rc.headless = opt.headless;
    rc.seed = opt.seed;
    rc.frames = opt.frames;
    rc.bot = opt.bot;
    rc.botGauge = opt.botGauge;
    rc.botContinue = opt.botContinue;
    rc.games = opt.games;
    rc.adsOff = opt.adsOff;
    rc.startupTiming = opt.startupTiming;
    Game::GameRuntime runtime(rc);
    Game::RunResult r = runtime.Run(Game::kLoadingSceneIndex);
    int status = 0;
    if (!opt.screenshot.empty() && !runtime.SaveScreenshot(opt.screenshot)) status = 1;
    Engine::Prefs::Save();
    // A headless run is a script's or a test's: a run whose progress did not reach
    // the disk must not look like a good one. (A window says so once, in the log.)
    if (opt.headless && Engine::SaveHealth::Failures() > 0) {
        std::cerr << "kestrune: " << Engine::SaveHealth::Failures() << " save(s) failed; progress was not saved" << std::endl;
        if (status == 0) status = 3;
    }
    if (opt.headless) {
        nlohmann::ordered_json out;
        out["frames"] = r.frames;
        out["scene"] = r.scene;
        out["seed"] = opt.seed;
        out["point"] = r.point;
        out["curBall"] = r.curBall;
        out["playball"] = r.playball;
        out["bestPoint"] = r.bestPoint;
        out["isGameStart"] = r.isGameStart;
        out["gameOver"] = r.gameOver;
        out["balls"] = r.balls;
        if (opt.bot) out["games"] = r.games;
        std::cout << out.dump() << std::endl;
    }
    return status;
}
