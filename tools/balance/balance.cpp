// kestrune-balance: plays seeded bot games headless at several gauge values and
// prints the balance table (median and 90th-percentile points, the share of games
// that reach the first layout change at 30 points, the mean game length).
//
//   kestrune-balance [--games N] [--jobs J] [--gauges 0,0.5,1] [--seed-base S]
#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "game/GameRuntime.h"
#include "game/GameScene.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Kestrune;

namespace {

struct Sample {
    int points = 0;
    double seconds = 0.0;
};

// One game in an environment of its own (data folder, profile, services, loaded
// tables), so that its outcome depends on its seed alone, not on which games the
// same thread played before it.
Sample PlayOne(float gauge, unsigned seed, const std::filesystem::path& folder) {
    Engine::HostContext environment;
    Engine::HostContext::Bind bind(environment);
    Engine::Paths::SetPersistentDataPath(folder.string());
    Game::RunConfig rc;
    rc.headless = true;
    rc.canRender = false;
    rc.seed = seed;
    rc.bot = true;
    rc.botGauge = gauge;
    rc.frames = 60 * 60 * 30; // a game that runs past half an hour is cut there
    Sample out;
    {
        Game::GameRuntime runtime(rc);
        Game::RunResult r = runtime.Run(Game::kGameSceneIndex);
        out = {r.point, r.seconds};
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return out;
}

// Where the games' data folders go. Each game writes a fresh profile, prefs and
// event logs that nobody reads afterwards, and a fresh file's first save is
// flushed to the disk: in the shared-memory folder that costs nothing. TMPDIR,
// when set, is taken as meant.
std::filesystem::path ScratchRoot() {
    std::error_code ec;
    const char* tmpdir = std::getenv("TMPDIR");
    if ((!tmpdir || !*tmpdir) && std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
    return std::filesystem::temp_directory_path(ec);
}

// Plays seeds [from, to) on `jobs` threads, each game in its own environment;
// the samples come back in seed order.
std::vector<Sample> PlayRange(float gauge, unsigned from, unsigned to, int jobs) {
    std::vector<Sample> samples(to > from ? to - from : 0);
    std::atomic<std::size_t> next{0};
    const std::filesystem::path base = ScratchRoot() / ("kestrune-balance-" + std::to_string(getpid()));
    auto work = [&](int worker) {
        for (std::size_t i = next++; i < samples.size(); i = next++)
            samples[i] = PlayOne(gauge, from + static_cast<unsigned>(i), base / (std::to_string(worker) + "-" + std::to_string(i)));
    };
    const int threads = std::max(1, std::min(jobs, static_cast<int>(samples.size())));
    std::vector<std::thread> pool;
    for (int j = 1; j < threads; ++j) pool.emplace_back(work, j);
    work(0);
    for (auto& t : pool) t.join();
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    return samples;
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
    Engine::Log::SetMuted(true);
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
