// kestrune-balance: plays seeded bot games headless at several gauge values and
// prints the balance table (median and 90th-percentile points, the share of games
// that reach the first layout change at 30 points, the mean game length).
//
//   kestrune-balance [--games N] [--jobs J] [--gauges 0,0.5,1] [--seed-base S]
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "game/GameRuntime.h"
#include "game/GameScene.h"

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

struct Sample {
    int points;
    double seconds;
};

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
    return {r.point, r.seconds};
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
                Sample x = PlayOne(gauge, s);
                out << x.points << ' ' << x.seconds << '\n';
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
        while (in >> x.points >> x.seconds) all.push_back(x);
    }
    return all;
}

double Percentile(std::vector<int> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    double idx = p * static_cast<double>(v.size() - 1);
    std::size_t lo = static_cast<std::size_t>(idx);
    std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (idx - static_cast<double>(lo));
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
            gauges.clear();
            std::stringstream ss(v);
            std::string item;
            while (std::getline(ss, item, ',')) gauges.push_back(std::stof(item));
        }
    }
    std::printf("| gauge | games | median points | p90 points | reach 30 | mean length (s) |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (float g : gauges) {
        auto samples = PlayRange(g, seedBase, seedBase + static_cast<unsigned>(games), jobs);
        std::vector<int> pts;
        double secs = 0.0;
        int reach = 0;
        for (auto& s : samples) {
            pts.push_back(s.points);
            secs += s.seconds;
            reach += s.points >= 30 ? 1 : 0;
        }
        double n = samples.empty() ? 1.0 : static_cast<double>(samples.size());
        std::printf("| %.2f | %zu | %.1f | %.1f | %.1f%% | %.1f |\n", g, samples.size(), Percentile(pts, 0.5), Percentile(pts, 0.9),
                    100.0 * reach / n, secs / n);
        std::fflush(stdout);
    }
    return 0;
}
