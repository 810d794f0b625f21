// links: kestrune_framework
// The data layer's speed: table mapping against a bare JSON parse of the same text,
// a profile save plus load round trip (flushes included) and the load alone.
#include "engine/platform/DateTime.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "framework/core/User.h"
#include "framework/statics/DataBase.h"
#include "framework/statics/RemoteConfig.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

using namespace Kestrune;

// A remote-configuration table of about 1 MB.
const std::string& Table() {
    static const std::string text = [] {
        std::string t = R"([{"id":0,"key":"","value":""})";
        for (int i = 1; t.size() < (1u << 20); ++i)
            t += ",\n{\"id\":" + std::to_string(i) + ",\"key\":\"SETTING_" + std::to_string(i) + "\",\"value\":\"" +
                 std::to_string(i * 37 % 1000) + ";" + std::to_string(i % 7) + "\"}";
        return t + "]";
    }();
    return text;
}

void BM_DataBaseParseRemoteConfig(benchmark::State& state) {
    const std::string& text = Table();
    for (auto _ : state) {
        Statics::DataBase::Parse<Statics::RemoteConfig>(text);
        state.PauseTiming();
        Statics::DataBase::ResetForTests();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DataBaseParseRemoteConfig)->Unit(benchmark::kMillisecond);

void BM_BareJsonParse(benchmark::State& state) {
    const std::string& text = Table();
    for (auto _ : state) {
        auto doc = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond);

void BM_BareOrderedJsonParse(benchmark::State& state) {
    const std::string& text = Table();
    for (auto _ : state) {
        auto doc = nlohmann::ordered_json::parse(text);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BareOrderedJsonParse)->Unit(benchmark::kMillisecond);

// Both parses in turn within each iteration, timed on this thread's CPU clock, so
// a busy machine slows them alike: "ratio" is the mapping's time over the bare one.
double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_MappingOverBareParse(benchmark::State& state) {
    const std::string& text = Table();
    double mapping = 0, bare = 0;
    for (auto _ : state) {
        double t0 = ThreadSeconds();
        {
            auto doc = nlohmann::json::parse(text);
            benchmark::DoNotOptimize(doc);
        }
        double t1 = ThreadSeconds();
        Statics::DataBase::Parse<Statics::RemoteConfig>(text);
        double t2 = ThreadSeconds();
        Statics::DataBase::ResetForTests();
        bare += t1 - t0;
        mapping += t2 - t1;
    }
    state.counters["ratio"] = mapping / bare;
    state.counters["mapping_MBps"] =
        static_cast<double>(text.size()) * static_cast<double>(state.iterations()) / mapping / 1e6;
    state.counters["bare_MBps"] =
        static_cast<double>(text.size()) * static_cast<double>(state.iterations()) / bare / 1e6;
}
BENCHMARK(BM_MappingOverBareParse)->Unit(benchmark::kMillisecond);

/// A fresh temp folder for one benchmark, gone with it; empty when none could be made.
class TempFolder {
public:
    TempFolder() : _path((std::filesystem::temp_directory_path() / "kestrune-bench-XXXXXX").string()) {
        if (!::mkdtemp(_path.data())) _path.clear();
    }
    ~TempFolder() {
        if (!_path.empty()) std::filesystem::remove_all(_path);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

/// A first start of the profile in a temp folder; the profile is reset again after.
class TempProfile {
public:
    TempProfile() {
        if (_folder.path().empty()) return;
        Engine::Paths::SetPersistentDataPath(_folder.path());
        Core::User::ResetForTests();
        Core::User::Init();
    }
    ~TempProfile() { Core::User::ResetForTests(); }
    bool ok() const { return !_folder.path().empty(); }

private:
    TempFolder _folder;
};

void BM_ProfileSaveAndLoad(benchmark::State& state) {
    TempProfile profile;
    if (!profile.ok()) {
        state.SkipWithError("no temp folder");
        return;
    }
    int stage = 1;
    for (auto _ : state) {
        Core::User::SetStage(++stage);
        Core::User::Save();
        auto loaded = Core::User::UserData::LoadFromLocal();
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_ProfileSaveAndLoad)->Unit(benchmark::kMicrosecond);

// The load alone: read the file once and decode it (no flush on this side).
void BM_ProfileLoad(benchmark::State& state) {
    TempProfile profile;
    if (!profile.ok()) {
        state.SkipWithError("no temp folder");
        return;
    }
    for (auto _ : state) {
        auto loaded = Core::User::UserData::LoadFromLocal();
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_ProfileLoad)->Unit(benchmark::kMicrosecond);

// One durable replacement through a new temp file (a new inode each time, two
// flushes), for comparison: the profile's save reuses its backup's file instead.
void BM_BareAtomicWrite(benchmark::State& state) {
    TempFolder dir;
    if (dir.path().empty()) {
        state.SkipWithError("no temp folder");
        return;
    }
    const std::string bytes(3300, 'A');
    for (auto _ : state) benchmark::DoNotOptimize(Engine::WriteFileAtomic(dir.path() + "/file", bytes));
}
BENCHMARK(BM_BareAtomicWrite)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
