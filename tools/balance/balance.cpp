// kestrune-balance: plays seeded bot games headless at several gauge values and
// prints the balance table (median and 90th-percentile points, the share of games
// that reach the first layout change at 30 points, the mean game length, and what
// the field failed to do: balls removed by the 15 s rule, balls that left it, the
// longest still ball, the peak ball count and speed), then the points by layout.
//
//   kestrune-balance [--games N] [--jobs J] [--gauges 0,0.1,...,1] [--seed-base S]
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "game/GameRuntime.h"
#include "game/GameAssets.h"
#include "game/GameScene.h"
#include "tools/balance/BalanceReport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace Kestrune;

namespace {

using Sample = Balance::GameSample;

Sample PlayOne(float gauge, unsigned seed) {
    Game::RunConfig rc;
    rc.headless = true;
    rc.canRender = false;
    rc.seed = seed;
    rc.bot = true;
    rc.botGauge = gauge;
    rc.frames = 60 * 60 * 30; // a game that runs past half an hour is cut there
    Game::GameRuntime runtime(rc);
    Game::RunResult r = runtime.Run(Game::kGameSceneIndex);
    return Balance::SampleOf(r);
}

// Plays seeds [from, to) in a child process and returns its samples through a pipe.
std::vector<Sample> PlayRange(float gauge, unsigned from, unsigned to, int jobs) {
    std::vector<Sample> all;
    std::vector<std::pair<pid_t, int>> children;
    unsigned per = (to - from + static_cast<unsigned>(jobs) - 1) / static_cast<unsigned>(jobs);
    for (int j = 0; j < jobs; ++j) {
        unsigned a = from + per * static_cast<unsigned>(j), b = std::min(to, a + per);
        if (a >= b) break;
        int fds[2];
        if (pipe(fds) != 0) std::exit(1);
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::string dir = "/tmp/kestrune-balance-" + std::to_string(getpid());
            Engine::Paths::SetPersistentDataPath(dir);
            Engine::Log::SetMuted(true);
            std::ostringstream out;
            for (unsigned s = a; s < b; ++s) {
                out << Balance::Encode(PlayOne(gauge, s));
            }
            std::string text = out.str();
            if (write(fds[1], text.data(), text.size()) < 0) _exit(1);
            close(fds[1]);
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
            _exit(0);
        }
        close(fds[1]);
        children.push_back({pid, fds[0]});
    }
    for (auto& [pid, fd] : children) {
        std::string text;
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
        close(fd);
        waitpid(pid, nullptr, 0);
        std::istringstream in(text);
        Sample x;
        while (Balance::Decode(in, x)) all.push_back(x);
    }
    return all;
}

} // namespace

int main(int argc, char** argv) {
    int games = 200;
    int jobs = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    unsigned seedBase = 1;
    std::vector<float> gauges = {0.f, 0.5f, 1.f};
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--games") games = std::atoi(v.c_str());
        else if (a == "--jobs") jobs = std::max(1, std::atoi(v.c_str()));
        else if (a == "--seed-base") seedBase = static_cast<unsigned>(std::atoi(v.c_str()));
        else if (a == "--gauges") {
            auto list = Balance::ParseGauges(v);
            if (!list) {
                std::fprintf(stderr, "kestrune-balance: --gauges wants numbers separated by commas, e.g. 0,0.1,...,1\n");
                return 2;
            }
            gauges = *list;
        }
    }
    Balance::PrintHeader();
    std::vector<std::vector<Sample>> results;
    for (float g : gauges) {
        results.push_back(PlayRange(g, seedBase, seedBase + static_cast<unsigned>(games), jobs));
        Balance::PrintRow(g, results.back());
    }
    std::vector<std::string> names;
    Engine::Log::SetMuted(true);
    for (const auto& t : Game::GameAssets::Get().pinGroups) names.push_back(t.name());
    Balance::PrintByTemplate(gauges, results, names);
    return 0;
}
