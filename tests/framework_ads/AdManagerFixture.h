#pragma once
// The ad manager on a headless host (fixed clock), wired to the recording SDK
// double, with analytics going to the recording services and the manager's log
// lines captured without their tag. Answers are kept with the game time at which
// they came and whether they came inside the request call.
#include "engine/loop/Host.h"
#include "engine/loop/Time.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/Paths.h"
#include "framework/ads/AdManager.h"
#include "framework/buildtools/BuildSetting.h"
#include "framework/core/Analytics.h"
#include "sdk/Services.h"
#include "sdk/ads/AdMediation.h"
#include "sdk/ads/RecordingAdMediation.h"
#include "sdk/analytics/RecordingAppAnalytics.h"
#include "sdk/analytics/RecordingGameAnalytics.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Kestrune::Ads::Testing {

using Code = AdManager::Code;

inline const char* Name(Code c) {
    switch (c) {
    case Code::NONE: return "NONE";
    case Code::REWARED: return "REWARED";
    case Code::SUCCESS: return "SUCCESS";
    case Code::FAIL: return "FAIL";
    case Code::CANCEL: return "CANCEL";
    case Code::LOAD_FAIL: return "LOAD_FAIL";
    case Code::TIME_OUT: return "TIME_OUT";
    }
    return "?";
}

/// One answer a callback got: who asked, what came, when (game seconds), and
/// whether it came before the request call returned.
struct Answer {
    std::string who;
    std::string what;
    double at = 0.0;
    bool inCall = false;
};

/// One step of a scripted request: at a game time (seconds), the caller asks or the
/// SDK reports `ev`, on behalf of `who`.
template <class Event>
struct ScriptStep {
    double at;
    Event ev;
    const char* who = "A";
};

/// One answer a script expects: from whom, what, at what game time, and whether
/// inside the request call.
struct Expect {
    const char* who;
    const char* what;
    double at;
    bool inCall = false;
};

class AdManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::MainThread::Clear();
        Engine::Paths::SetPersistentDataPath(_dir.path());
        SetDevBuild(false);
        Sdk::AdMediation::Install(&sdk);
        Sdk::Services::SetGameAnalytics(std::make_unique<Sdk::RecordingGameAnalytics>(&analytics));
        Sdk::Services::SetAppAnalytics(std::make_unique<Sdk::RecordingAppAnalytics>(&analytics));
        Core::Analytics::ResetState();
        Engine::Log::SetMuted(true);
        _listener = Engine::Log::AddListener([this](const std::string& line, const std::string&, Engine::LogType type) {
            static const std::string tag = "[AdManager] ";
            if (line.rfind(tag, 0) != 0) return;
            EXPECT_EQ(type, Engine::LogType::Log) << line;
            logs.push_back(line.substr(tag.size()));
        });
        host = std::make_unique<Engine::Host>(Engine::HostConfig{});
        AdManager::Init();
    }

    void TearDown() override {
        host.reset();
        Engine::MainThread::Clear();
        Engine::Log::RemoveListener(_listener);
        Engine::Log::SetMuted(false);
        Sdk::AdMediation::Install(nullptr);
        Sdk::Services::Reset();
        BuildTools::BuildSetting::OverridePath("");
    }

    /// Build settings from a file of our own: a development build or not.
    void SetDevBuild(bool dev) {
        const std::string path = _dir / "BuildSetting.json";
        Engine::WriteFileAtomic(path, dev ? R"({"_dev": true})" : R"({"_dev": false})");
        BuildTools::BuildSetting::OverridePath(path);
    }

    static double Now() { return Engine::Time::timeAsDouble(); }

    /// Runs frames until the game clock reads at least `seconds`.
    void RunUntil(double seconds) {
        while (Now() < seconds - 1e-6) host->RunFrame();
    }

    AdManager::RewardedCallback Rewarded(std::string who) {
        return [this, who](Code c) { answers.push_back({who, Name(c), Now(), _inCall}); };
    }
    AdManager::InterstitialCallback Interstitial(std::string who) {
        return [this, who](bool shown) { answers.push_back({who, shown ? "true" : "false", Now(), _inCall}); };
    }

    void RequestRewarded(const std::string& who, bool wait, float timeOut = 5.f,
                         const std::string& placement = "levelend") {
        _inCall = true;
        AdManager::ShowRewardedVideo(Rewarded(who), placement, wait, timeOut);
        _inCall = false;
    }
    void RequestInterstitial(const std::string& who, bool wait, float timeOut = 5.f,
                             const std::string& placement = "levelend") {
        _inCall = true;
        AdManager::ShowInterstitial(Interstitial(who), placement, wait, timeOut);
        _inCall = false;
    }

    /// Runs the clock to each step's time and applies it there.
    template <class Event, class Apply>
    void Play(const std::vector<ScriptStep<Event>>& script, Apply apply) {
        for (const auto& s : script) {
            RunUntil(s.at);
            apply(s);
        }
    }

    /// Every answer came as expected, in order, exactly: no more, no fewer, none
    /// early, none later than two and a half frames.
    void ExpectAnswers(const std::vector<Expect>& expected) const {
        ASSERT_EQ(answers.size(), expected.size());
        for (std::size_t i = 0; i < answers.size(); ++i) {
            SCOPED_TRACE("answer " + std::to_string(i));
            EXPECT_EQ(answers[i].who, expected[i].who);
            EXPECT_EQ(answers[i].what, expected[i].what);
            EXPECT_GE(answers[i].at, expected[i].at - 1e-6) << "early";
            EXPECT_LE(answers[i].at, expected[i].at + 2.5 / 60.0) << "late";
            EXPECT_EQ(answers[i].inCall, expected[i].inCall);
        }
    }

    /// The game-analytics lines that mention ads or timers.
    std::vector<std::string> AdAnalytics() const {
        std::vector<std::string> out;
        for (auto& a : analytics)
            if (a.starts_with("game: ad ") || a.find("Timer ") != std::string::npos) out.push_back(a);
        return out;
    }

    Sdk::RecordingAdMediation sdk;
    std::vector<std::string> analytics;
    std::vector<std::string> logs;
    std::vector<Answer> answers;
    std::unique_ptr<Engine::Host> host;

private:
    Kestrune::Testing::TempDir _dir;
    std::size_t _listener = 0;
    bool _inCall = false;
};

} // namespace Kestrune::Ads::Testing
