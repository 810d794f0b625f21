/*
 * Gives start-up tests known process-wide state to run against. SetUp points the static path, log,
 * service and build-setting hooks at per-test folders and recorders, and TearDown detaches the
 * listener and doubles again. A test writes its build settings, packaged tables or cache files
 * first, calls MakeHost if it needs frames, starts the load and drives it with RunUntil. The pump
 * moves HTTP along during those frames, and results are read back from RecordingParser's static
 * list and the captured log.
 */
#pragma once
// A headless start-up on temp folders: data directory, packaged assets and build
// settings of the test's choosing, recording doubles for every outside service,
// and HTTP polled once a frame against loopback servers.
#include "engine_http/LoopbackServer.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/loop/Application.h"
#include "engine/loop/Host.h"
#include "engine/loop/Time.h"
#include "engine/platform/Files.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/Paths.h"
#include "framework/buildtools/BuildSetting.h"
#include "framework/statics/Helper.h"
#include "framework/statics/IParser.h"
#include "sdk/Services.h"
#include "sdk/ads/AdMediation.h"
#include "sdk/ads/RecordingAdMediation.h"
#include "sdk/analytics/RecordingAppAnalytics.h"
#include "sdk/analytics/RecordingGameAnalytics.h"
#include "sdk/social/RecordingSocial.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kestrune::Testing {

namespace fs = std::filesystem;

/// Every table text the loader hands over, with the frame it came in.
class RecordingParser : public Statics::IParser {
public:
    struct Call {
        std::string key;
        std::string text;
        long long frame;
    };
    void ParseStatic(const std::string& key, const std::string& jsonString) override {
        // Recorded before the throw below, so a table whose parsing fails still shows up in Keys
        // and TextOf.
        calls().push_back({key, jsonString, Engine::Time::frameCount()});
        if (key == throwOn()) throw std::runtime_error("broken table");
    }
    // Static because the parser instance is handed to the loader and a new one is made for each
    // load. The list therefore spans loads until a test clears it.
    static std::vector<Call>& calls() {
        static std::vector<Call> c;
        return c;
    }
    static std::string& throwOn() {
        static std::string s;
        return s;
    }
    static std::vector<std::string> Keys() {
        std::vector<std::string> out;
        for (auto& c : calls()) out.push_back(c.key);
        return out;
    }
    // Gives the first text recorded for the key; a later hand-over of the same key is not seen.
    // The marker keeps "not handed over" distinct from an empty text.
    static std::string TextOf(const std::string& key) {
        for (auto& c : calls())
            if (c.key == key) return c.text;
        return "<none>";
    }
};

/// Polls HTTP once a frame, waiting briefly for socket activity so that a loopback
/// exchange does not need thousands of instant fixed-clock frames.
struct HttpPump : Engine::HostSystem {
    void PumpEvents(Engine::Host&) override { Engine::Http::WaitAndPoll(1); }
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = temp.path();
        dataDir = root / "data";
        assetsDir = root / "assets";
        fs::create_directories(dataDir);
        fs::create_directories(assetsDir / "Resources" / "text" / "statics");
        // Kept so TearDown can restore the assets path, which is global and outlives this fixture.
        previousAssets = Engine::Paths::AssetsPath();
        Engine::Paths::SetPersistentDataPath(dataDir.string());
        Engine::Paths::SetAssetsPath(assetsDir.string());
        Engine::Application::SetProduct("Kestrune", "1.4.2");
        // Release is the default; a test that wants the server calls SetBuild again before
        // loading.
        SetBuild(false);

        Engine::Log::SetMuted(true);
        // Still receives lines while the log is muted, which is what Logged and LinesOf depend on.
        // It captures this, so it must be removed before the fixture goes away.
        logListener = Engine::Log::AddListener([this](const std::string& c, const std::string& s, Engine::LogType t) {
            logs.push_back({c, s, t});
        });

        auto app = std::make_unique<Sdk::RecordingAppAnalytics>();
        // The raw pointer is taken before the move, because the unique_ptr is null afterwards.
        // Services owns the double from here on.
        appAnalytics = app.get();
        Sdk::Services::SetAppAnalytics(std::move(app));
        auto game = std::make_unique<Sdk::RecordingGameAnalytics>();
        gameAnalytics = game.get();
        Sdk::Services::SetGameAnalytics(std::move(game));
        auto soc = std::make_unique<Sdk::RecordingSocial>();
        social = soc.get();
        Sdk::Services::SetSocial(std::move(soc));
        // Unlike the doubles above, ads is a member and only its address is installed, so TearDown
        // installs nullptr before the member is destroyed.
        Sdk::AdMediation::Install(&ads);

        RecordingParser::calls().clear();
        RecordingParser::throwOn().clear();
        // Static in Helper, so the versions of an earlier test would otherwise still be there.
        Statics::Helper::staticVersionSet = {};
    }

    void TearDown() override {
        // The host goes first, while the pump it points to and the services its objects may use
        // still exist.
        host.reset();
        Engine::Http::AbortAll();
        Engine::MainThread::Clear();
        Engine::SceneManager::ClearRegistry();
        Engine::Log::RemoveListener(logListener);
        Engine::Log::SetMuted(false);
        Sdk::AdMediation::Install(nullptr);
        Sdk::Services::Reset();
        Statics::Helper::staticVersionSet = {};
        BuildTools::BuildSetting::OverridePath("");
        Engine::Paths::SetAssetsPath(previousAssets);
    }

    /// Build settings of a development or release build, pointing at `url`.
    void SetBuild(bool dev, const std::string& url = "http://127.0.0.1:9") {
        const std::string path = (root / "BuildSetting.json").string();
        // The url is pasted in unescaped, so it must not contain quotes or backslashes. The same
        // file is rewritten on each call, so the last call decides.
        Engine::WriteFileAtomic(path, std::string(R"({"_dev": )") + (dev ? "true" : "false") + R"(, "_url": ")" + url +
                                          R"(", "_code": "kestrune", "_developer": "U0DEV"})");
        BuildTools::BuildSetting::OverridePath(path);
    }

    /// A packaged text resource under Resources/ ("text/statics/versions" -> versions.json).
    void Package(const std::string& resource, const std::string& text) {
        fs::path p = assetsDir / "Resources" / (resource + ".json");
        fs::create_directories(p.parent_path());
        Engine::WriteFileAtomic(p.string(), text);
    }
    void Cache(const std::string& name, int version, const std::string& text) {
        // SetUp creates the data folder but not the cache folder inside it.
        Engine::CreateDirectories(Statics::Helper::STATIC_PATH());
        Engine::WriteFileAtomic(CacheFile(name, version), text);
    }
    static std::string CacheFile(const std::string& name, int version) {
        // Must match the name the loader builds: name Fresh and version 2 end in Fresh_2.txt.
        // Nothing is put between folder and name, so STATIC_PATH has to end with a separator.
        return Statics::Helper::STATIC_PATH() + name + "_" + std::to_string(version) + ".txt";
    }

    Engine::Host& MakeHost(Engine::HostConfig config = {}) {
        host.reset(); // one host at a time: the old one must be gone before the new one starts
        host = std::make_unique<Engine::Host>(config);
        // The host gets a pointer to the member, so a new host must be given the pump again. The
        // returned reference is good until the next MakeHost or TearDown.
        host->AddSystem(&pump);
        return *host;
    }
    /// Runs frames until `done` holds or `limit` frames ran; gives the frames run.
    template <class Pred>
    int RunUntil(Pred done, int limit) {
        // The condition is tested before each frame, so one that already holds gives 0. A result
        // equal to limit does not tell a timeout from success on the last frame. MakeHost must
        // have been called first.
        int n = 0;
        while (n < limit && !done()) {
            host->RunFrame();
            ++n;
        }
        return n;
    }

    std::vector<LogLine> LinesOf(Engine::LogType type) const {
        std::vector<LogLine> out;
        for (auto& l : logs)
            if (l.type == type) out.push_back(l);
        return out;
    }
    bool Logged(Engine::LogType type, const std::string& part) const {
        // Looks through all lines since SetUp, including those of earlier loads in the same test.
        for (auto& l : logs)
            if (l.type == type && l.text.find(part) != std::string::npos) return true;
        return false;
    }

    Testing::TempDir temp;
    fs::path root, dataDir, assetsDir;
    std::string previousAssets;
    std::vector<LogLine> logs;
    std::size_t logListener = 0;
    // Borrowed, like the two below: Services owns the objects, and the pointers dangle after
    // Services::Reset.
    Sdk::RecordingAppAnalytics* appAnalytics = nullptr;
    Sdk::RecordingGameAnalytics* gameAnalytics = nullptr;
    Sdk::RecordingSocial* social = nullptr;
    Sdk::RecordingAdMediation ads;
    HttpPump pump;
    // Declared after pump, so it is also destroyed before it.
    std::unique_ptr<Engine::Host> host;
};

} // namespace Kestrune::Testing
