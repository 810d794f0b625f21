#pragma once
// A recording fixture for the frame loop: behaviours and a host system that write
// each callback they get, as "who.What", into one list in the order they came, plus
// a host on the fixed clock, a fresh data folder and a log capture.
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/loop/Time.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/sequence/Sequence.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kestrune::Engine::Testing {

struct Recorder {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    /// Everything recorded since the last Take.
    std::vector<std::string> Take() {
        auto out = std::move(lines);
        lines.clear();
        return out;
    }
};

/// A behaviour that records its life. Hooks run inside the callback, after the
/// callback was recorded.
class Probe : public Behaviour {
public:
    Probe(Recorder& rec, std::string id) : _rec(rec), _id(std::move(id)) {}
    ~Probe() override { _rec.Add(_id + ".~"); }

    std::function<void(Probe&)> onAwake, onStart, onFixedUpdate, onUpdate, onLateUpdate;

    void Awake() override { Hook("Awake", onAwake); }
    void OnEnable() override { _rec.Add(_id + ".OnEnable"); }
    void Start() override { Hook("Start", onStart); }
    void FixedUpdate() override { Hook("FixedUpdate", onFixedUpdate); }
    void Update() override { Hook("Update", onUpdate); }
    void LateUpdate() override { Hook("LateUpdate", onLateUpdate); }
    void OnDisable() override { _rec.Add(_id + ".OnDisable"); }
    void OnDestroy() override { _rec.Add(_id + ".OnDestroy"); }

    void Rec(const std::string& what) { _rec.Add(_id + "." + what); }
    const std::string& id() const { return _id; }

    // Sequences (member coroutines: the behaviour owns them and outlives them).
    Sequence EveryFrame(std::string tag) {
        for (;;) {
            co_await Wait::NextFrame{};
            Rec(tag);
        }
    }
    Sequence EveryEndOfFrame(std::string tag) {
        for (;;) {
            co_await Wait::EndOfFrame{};
            Rec(tag);
        }
    }
    Sequence AfterSeconds(float seconds, std::string tag) {
        co_await Wait::Seconds{seconds};
        Rec(tag);
    }

private:
    void Hook(const char* what, std::function<void(Probe&)>& hook) {
        _rec.Add(_id + "." + what);
        if (hook) hook(*this);
    }
    Recorder& _rec;
    std::string _id;
};

/// Records the host's own hooks between the behaviours' callbacks.
class SystemProbe : public HostSystem {
public:
    explicit SystemProbe(Recorder& rec) : _rec(rec) {}
    void FixedStep(float) override { _rec.Add("sys.FixedStep"); }
    void LateFrame(float) override { _rec.Add("sys.LateFrame"); }
    void Render() override { _rec.Add("sys.Render"); }
    void EndFrame() override { _rec.Add("sys.EndFrame"); }
    void BeforeSceneUnload() override { _rec.Add("sys.BeforeSceneUnload"); }

private:
    Recorder& _rec;
};

using Kestrune::Testing::LogCapture;
using Kestrune::Testing::LogLine;
using Kestrune::Testing::TempDir;

/// A host on the fixed clock (1/60 s frames, 0.02 s fixed step) with a recording
/// system, a fresh data folder and an empty scene registry.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Paths::SetPersistentDataPath(data.path());
        Prefs::Reload();
        SceneManager::ClearRegistry();
        MakeHost(HostConfig{});
    }
    void TearDown() override {
        host.reset();
        SceneManager::ClearRegistry();
        Prefs::Reload();
    }
    void MakeHost(HostConfig config) {
        host.reset();
        host = std::make_unique<Host>(config);
        host->AddSystem(&system);
    }

    /// Runs frames, writing a "#N" marker before each so lists show frame borders.
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            rec.Add("#" + std::to_string(Time::frameCount()));
            host->RunFrame();
        }
    }
    /// Runs frames without markers.
    void Run(int n) {
        for (int i = 0; i < n; ++i) host->RunFrame();
    }

    Probe* MakeProbe(const std::string& id, GameObject* parent = nullptr) {
        return CreateGameObject(id, parent)->AddComponent<Probe>(rec, id);
    }

    // Order matters: the host dies first, while the recorder it writes to lives.
    TempDir data;
    Recorder rec;
    LogCapture log;
    SystemProbe system{rec};
    std::unique_ptr<Host> host;
};

} // namespace Kestrune::Engine::Testing
