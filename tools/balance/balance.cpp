// kestrune-balance: plays seeded bot games headless at several gauge values and
// prints the balance table (median and 90th-percentile points, the share of games
// that reach the first layout change at 30 points, the mean game length, and what
// the field failed to do: balls removed by the 15 s rule, balls that left it, the
// longest still ball, the peak ball count and speed), then the points by layout.
//
//   kestrune-balance [--games N] [--jobs J] [--gauges 0,0.1,...,1] [--seed-base S]
#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "game/GameAssets.h"
#include "game/GameRuntime.h"
#include "game/GameScene.h"
#include "tools/balance/BalanceReport.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Kestrune;

namespace {

// ---- the command line ----

constexpr const char* kUsage =
    "usage: kestrune-balance [--games N] [--jobs J] [--gauges 0,0.1,...,1] [--seed-base S]\n";

[[noreturn]] void Usage(const std::string& why) {
    std::fprintf(stderr, "kestrune-balance: %s\n%s", why.c_str(), kUsage);
    std::exit(2);
}

long long IntegerArg(const std::string& flag, const std::string& text, long long low, long long high) {
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < low || v > high)
        Usage(flag + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
              text + "\"");
    return v;
}

std::vector<float> GaugesArg(const std::string& text) {
    auto gauges = Balance::ParseGauges(text);
    if (!gauges)
        Usage("--gauges takes values from 0 to 1, comma separated, and \"...\" to go on by the last step; \"" + text +
              "\" is not such a list");
    for (float v : *gauges)
        if (v < 0.f || v > 1.f) Usage("--gauges takes values from 0 to 1; " + std::to_string(v) + " is not one");
    return *gauges;
}

// ---- the scratch folder ----
//
// One folder for the whole run, made by mkdtemp (not at a name another user could
// guess and plant first), holding one data folder per game. It goes at the end,
// and also when the run is interrupted: SIGINT, SIGTERM and SIGHUP only set a flag, which
// the workers see between games, so the removal runs outside the handler.

std::atomic<int> gStopSignal{0};

void OnStop(int sig) { gStopSignal = sig; }

// Where the run folder goes. Each game writes a fresh profile, prefs and event
// logs that nobody reads afterwards, and a fresh file's first save is flushed to
// the disk: in the shared-memory folder that costs nothing. TMPDIR, when set, is
// taken as meant.
std::filesystem::path ScratchRoot() {
    std::error_code ec;
    const char* tmpdir = std::getenv("TMPDIR");
    if ((!tmpdir || !*tmpdir) && std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
    return std::filesystem::temp_directory_path(ec);
}

std::string MakeRunFolder() {
    std::string pattern = (ScratchRoot() / "kestrune-balance-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("kestrune-balance: cannot make a scratch folder");
        std::exit(1);
    }
    return pattern;
}

std::string gRunFolder;

void RemoveRunFolder() {
    if (gRunFolder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(gRunFolder, ec);
    gRunFolder.clear();
}

[[noreturn]] void StopNow() {
    RemoveRunFolder();
    const int sig = gStopSignal.load();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    std::_Exit(128 + sig);
}

using Sample = Balance::GameSample;

// One game in an environment of its own (data folder, profile, services, loaded
// tables), so that its outcome depends on its seed alone, not on which games the
// same thread played before it.
Sample PlayOne(float gauge, unsigned seed, const std::string& folder) {
    Sample out;
    {
        // Gone before its folder is: its services write their last lines as they go.
        Engine::HostContext environment;
        Engine::HostContext::Bind bind(environment);
        Engine::Paths::SetPersistentDataPath(folder);
        Game::RunConfig rc;
        rc.headless = true;
        rc.canRender = false;
        rc.seed = seed;
        rc.bot = true;
        rc.botGauge = gauge;
        rc.frames = 60 * 60 * 30; // a game that runs past half an hour is cut there
        Game::GameRuntime runtime(rc);
        Game::RunResult r = runtime.Run(Game::kGameSceneIndex);
        out = Balance::SampleOf(r);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return out;
}

// Plays seeds [from, to) on `jobs` threads, which take the next seed as they come
// free; the samples come back in seed order.
std::vector<Sample> PlayRange(float gauge, unsigned from, unsigned to, int jobs) {
    std::vector<Sample> samples(to - from);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < samples.size() && !gStopSignal; i = next++)
            samples[i] = PlayOne(gauge, from + static_cast<unsigned>(i), gRunFolder + "/game" + std::to_string(i));
    };
    const int threads = std::max(1, std::min(jobs, static_cast<int>(samples.size())));
    std::vector<std::thread> pool;
    for (int j = 1; j < threads; ++j) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    if (gStopSignal) StopNow();
    return samples;
}

} // namespace

int main(int argc, char** argv) {
    Engine::Log::SetMuted(true);
    int games = 200;
    int jobs = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    unsigned seedBase = 1;
    std::vector<float> gauges = {0.f, 0.5f, 1.f};
    for (int i = 1; i < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a != "--games" && a != "--jobs" && a != "--seed-base" && a != "--gauges") Usage("unknown option " + a);
        if (i + 1 >= argc) Usage("missing value for " + a);
        std::string v = argv[i + 1];
        if (a == "--games")
            games = static_cast<int>(IntegerArg(a, v, 1, 10'000'000));
        else if (a == "--jobs")
            jobs = static_cast<int>(IntegerArg(a, v, 1, 1024));
        else if (a == "--seed-base")
            seedBase = static_cast<unsigned>(IntegerArg(a, v, 0, std::numeric_limits<unsigned>::max()));
        else
            gauges = GaugesArg(v);
    }
    if (seedBase > std::numeric_limits<unsigned>::max() - static_cast<unsigned>(games))
        Usage("--seed-base plus --games runs past the largest seed");
    gRunFolder = MakeRunFolder();
    struct sigaction stop {};
    stop.sa_handler = OnStop;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = 0;
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGHUP, &stop, nullptr); // the terminal closed: the scratch folder goes all the same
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
    RemoveRunFolder();
    return 0;
}
