#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/loop/Time.h"
#include "engine/platform/Paths.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

using namespace Kestrune::Engine;

namespace {

struct Options {
    bool headless = false;
    long long frames = 0;
    unsigned seed = 1;
    std::string dataDir;
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr, "kestrune: %s\nusage: kestrune [--headless] [--frames N] [--seed S] [--data-dir DIR]\n", why);
    std::exit(2);
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) Usage(("missing value for " + a).c_str());
            return argv[++i];
        };
        if (a == "--headless") o.headless = true;
        else if (a == "--frames") o.frames = std::stoll(next());
        else if (a == "--seed") o.seed = static_cast<unsigned>(std::stoul(next()));
        else if (a == "--data-dir") o.dataDir = next();
        else Usage(("unknown option " + a).c_str());
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    Options opt = Parse(argc, argv);
    if (!opt.dataDir.empty()) Paths::SetPersistentDataPath(opt.dataDir);
    SceneManager::Register(0, "Demo", [] { CreateGameObject("Demo"); });
    HostConfig cfg;
    cfg.fixedClock = opt.headless;
    cfg.seed = opt.seed;
    Host host(cfg);
    host.LoadSceneNow(0);
    host.Run(opt.frames);
    if (opt.headless) {
        nlohmann::ordered_json out;
        out["frames"] = Time::frameCount();
        out["scene"] = SceneManager::activeSceneBuildIndex();
        out["seed"] = opt.seed;
        std::cout << out.dump() << std::endl;
    }
    return 0;
}
