/*
 * Boots the framework's loading scene, or its bootstrap object alone, in a test host and checks
 * what happens frame by frame until the game scene opens. The fixture registers a recording
 * parser, two scenes and a one-table package. A test then adjusts the build settings or registry,
 * creates the host and steps frames by hand. Settings and registrations are shared static state,
 * so they have to be in place before the boot, and teardown removes the parser again. Results are
 * read from the captured log, the recorded SDK calls and local HTTP servers.
 */
#include "framework_startup/StartupFixture.h"

#include "engine/platform/TypeRegistry.h"
#include "framework/ads/AdManager.h"
#include "framework/core/App.h"
#include "framework/core/Loader.h"
#include "framework/core/SlackLogger.h"

#include <algorithm>
#include <thread>

namespace Kestrune {
namespace {

using Core::App;
using Engine::LogType;
using Engine::SceneManager;
using Testing::RecordingParser;

class StartUp : public Testing::StartupTest {
protected:
    // The base fixture goes first, and the scenes are only registered here: their lambdas run when
    // a host loads them, so a test can still change the build or the registry before booting.
    void SetUp() override {
        StartupTest::SetUp();
        Engine::TypeRegistry::Register<Statics::IParser, RecordingParser>(Core::Loader::PARSER_TYPE);
        SceneManager::Register(0, "Loading", [] {
            Engine::CreateGameObject("App")->AddComponent<App>();
            Engine::CreateGameObject("Loader")->AddComponent<Core::Loader>();
        });
        SceneManager::Register(1, "Game", [] { Engine::CreateGameObject("GameManager"); });
        // The versions table gives each table's name and number, and the two together make the
        // resource name: RemoteConfig at 1 is read from RemoteConfig_1.
        Package("text/statics/versions", R"({"RemoteConfig": 1})");
        Package("text/statics/RemoteConfig_1", "[rc]");
    }
    void TearDown() override {
        // This also runs after the test that has already unregistered the parser, so removing an
        // absent key has to be harmless. It comes before the base teardown, in the reverse of the
        // setup order.
        Engine::TypeRegistry::Unregister(Core::Loader::PARSER_TYPE);
        StartupTest::TearDown();
    }
    void Boot() {
        MakeHost();
        host->LoadSceneNow(0);
    }
    /// The bootstrap object alone, without the loader and its requests.
    void BootAppOnly() {
        MakeHost();
        Engine::CreateGameObject("App")->AddComponent<App>();
    }
    /// Frames run until the game scene is the active one.
    int FramesUntilGameScene(int limit = 3000) {
        // Reaching the limit is not a failure in itself, so a test that depends on the switch must
        // check the scene index too. At 60 fixed frames a second, 3000 frames are 50 s of game
        // time.
        return RunUntil([] { return SceneManager::activeSceneBuildIndex() == 1; }, limit);
    }
};

TEST_F(StartUp, ReleaseBuildOpensTheGameSceneAfterTheMinimumTime) {
    Boot();
    EXPECT_EQ(Engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(static_cast<int>(App::Language()), 10);
    // Start-up is spread over frames: the ad manager is there after the first, analytics has its
    // first call after the third, and the app counts as initialised only after the fourth, run
    // below the loop.
    for (int frame = 0; frame < 3; ++frame) {
        host->RunFrame();
        EXPECT_FALSE(App::IsInitialized()) << "frame " << frame;
        EXPECT_TRUE(Ads::AdManager::singleton()) << "the ad manager comes up in the first frame";
        bool analyticsUp = !gameAnalytics->calls().empty();
        EXPECT_EQ(analyticsUp, frame >= 2) << "frame " << frame;
    }
    host->RunFrame();
    EXPECT_TRUE(App::IsInitialized());
    EXPECT_EQ(RecordingParser::Keys(), std::vector<std::string>{"RemoteConfig"}) << "release builds load inside Load";

    // The 4 frames already run by hand are added back, so the total counts from the boot. 2.2 × 60
    // = 132, and the bounds leave one or two frames for the switch itself.
    int frames = 4 + FramesUntilGameScene();
    // 2.2 s at 60 frames a second
    EXPECT_GE(frames, 133);
    EXPECT_LE(frames, 134);
    EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 1);
    EXPECT_TRUE(App::singleton()) << "the bootstrap object survives the scene change";
    EXPECT_FALSE(Logged(LogType::Error, ""));
}

// On the real clock (a window) the loading scene keeps drawing while the versions
// request waits out its real-time allowance, here 2.5 s instead of 15.
TEST_F(StartUp, SlowLoadingOpensTheGameSceneInTheFrameItIsReady) {
    Testing::RawServer silent(Testing::RawServer::Mode::Silent);
    SetBuild(true, silent.base());
    Statics::Helper::SetVersionsAllowanceForTests(2500);
    // With a fixed clock, game time follows the number of frames; here it has to keep pace with
    // the request's real-time wait.
    MakeHost(Engine::HostConfig{.fixedClock = false});
    host->LoadSceneNow(0);
    int frames = FramesUntilGameScene();
    // Reset before the first ASSERT: a failing one leaves the test at once, and the static
    // allowance would carry over into later tests.
    Statics::Helper::SetVersionsAllowanceForTests(0);
    ASSERT_EQ(SceneManager::activeSceneBuildIndex(), 1);
    ASSERT_EQ(RecordingParser::calls().size(), 1u) << "the package served the tables after the allowance";
    EXPECT_GT(frames, 3);
    // 2.4 leaves 0.1 s of slack under the 2.5 s allowance yet stays above 2.2, so the minimum time
    // alone cannot satisfy it.
    EXPECT_GE(Engine::Time::timeAsDouble(), 2.4) << "the loading outlasted the 2.2 s minimum";
    // The callback came in frame N (with the tables); the scene was replaced at the
    // end of that same frame.
    EXPECT_EQ(RecordingParser::calls()[0].frame, Engine::Time::frameCount() - 1);
}

TEST_F(StartUp, MissingParserTypeStillOpensTheGameScene) {
    // Has to come after SetUp, which registered the type, and before Boot, so that the loader
    // finds nothing under that name.
    Engine::TypeRegistry::Unregister(Core::Loader::PARSER_TYPE);
    Boot();
    int frames = FramesUntilGameScene();
    EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 1);
    EXPECT_LE(frames, 134);
    EXPECT_TRUE(Logged(LogType::Error, "Kestrune.Statics.Parser is null"));
    EXPECT_TRUE(RecordingParser::calls().empty());
}

TEST_F(StartUp, SequencesOnTheBootstrapObjectOutliveTheLoadingScene) {
    Boot();
    host->RunFrame();
    static int ticks;
    // A local struct cannot use the test's automatic variables, hence the static counter, which
    // keeps its value if the test is repeated in one process and so is zeroed here.
    ticks = 0;
    struct Ticker {
        static Engine::Sequence Run() {
            for (;;) {
                ++ticks;
                co_await Engine::Wait::NextFrame{};
            }
        }
    };
    ASSERT_TRUE(App::Coroutine(Ticker::Run()));
    FramesUntilGameScene();
    int atSwitch = ticks;
    // A condition that never holds runs exactly 10 frames. One tick a frame then gives +10; a
    // sequence that died with the loading scene would give +0.
    RunUntil([] { return false; }, 10);
    EXPECT_EQ(ticks, atSwitch + 10);
}

// Only error and exception lines are forwarded: to the crash log in every build
// (the condition on its own line, then the stack trace), to the reporter in
// development builds.
TEST_F(StartUp, ErrorAndExceptionLinesReachTheCrashLogAndInDevTheReporter) {
    Testing::LoopbackServer chat;
    chat.Set("/api/chat.postMessage", 500, "{}");
    for (bool dev : {false, true}) {
        SCOPED_TRACE(dev ? "development" : "release");
        SetBuild(dev);
        // Written for both builds, so that the release run stays silent because of its build flag
        // and not for want of a configuration. It has to exist before the app boots.
        Engine::WriteFileAtomic(dataDir.string() + "/reporter.json",
                                R"({"token": "tok", "channel": "CHAN", "host": ")" + chat.base() + "\"}");
        chat.ClearRequests();
        BootAppOnly();
        host->RunFrame();
        App* app = App::singleton();
        ASSERT_TRUE(app);
        EXPECT_EQ(app->slack() != nullptr, dev);
        // Whatever start-up itself logged is dropped, leaving only the five lines below to be
        // counted.
        appAnalytics->Clear();
        logs.clear();

        Engine::Log::Info("plain");
        Engine::Log::Warning("warned");
        Engine::Log::Assert("asserted");
        Engine::Log::Error("failed");
        Engine::Log::Exception("thrown", "at Thrower()\n");
        // The error was logged without a trace of its own, so the expected text is taken from the
        // captured log entry.
        std::string errorTrace = LinesOf(LogType::Error).at(0).stackTrace;
        EXPECT_FALSE(errorTrace.empty());
        EXPECT_EQ(appAnalytics->crashLines(),
                  (std::vector<std::string>{"failed\n" + errorTrace, "thrown\nat Thrower()\n"}));

        // Development stops as soon as both posts have arrived. In release none should come, so
        // the full 30 frames pass to give a stray one time to show up.
        RunUntil([&] { return chat.Requests().size() >= 2; }, dev ? 500 : 30);
        std::vector<std::string> reported;
        for (auto& r : chat.Requests()) reported.push_back(nlohmann::json::parse(r.Field("attachments"))[0]["text"]);
        std::sort(reported.begin(), reported.end()); // two posts in flight may arrive in either order
        EXPECT_EQ(reported, dev ? (std::vector<std::string>{"failed", "thrown"}) : std::vector<std::string>{});
        if (dev) {
            auto attachments = nlohmann::json::parse(chat.Requests()[0].Field("attachments"));
            ASSERT_EQ(attachments.size(), 5u);
            EXPECT_EQ(attachments[2]["title"], "Device Name");
            EXPECT_EQ(attachments[3]["title"], "Device Model");
            EXPECT_EQ(attachments[4]["title"], "Operating System");
        }
    }
}

TEST_F(StartUp, DependencyProblemFromAWorkerThreadIsLoggedAndForwarded) {
    Testing::LoopbackServer chat;
    chat.Set("/api/chat.postMessage", 500, "{}");
    SetBuild(true);
    Engine::WriteFileAtomic(dataDir.string() + "/reporter.json",
                            R"({"token": "tok", "channel": "CHAN", "host": ")" + chat.base() + "\"}");
    BootAppOnly();
    host->RunFrame();
    ASSERT_EQ(appAnalytics->dependencyChecks(), 1);
    std::thread worker([this] { appAnalytics->CompleteDependencyCheck(Sdk::DependencyStatus::Missing); });
    // Joining first means the worker has finished logging before the main thread reads the log and
    // the crash lines.
    worker.join();
    EXPECT_TRUE(Logged(LogType::Error, "Could not resolve all Firebase dependencies Missing"));
    ASSERT_EQ(appAnalytics->crashLines().size(), 1u);
    // Searching backwards from position 0 is a prefix test: the stack trace follows the message,
    // so the whole line cannot be compared.
    EXPECT_EQ(appAnalytics->crashLines()[0].rfind("Could not resolve all Firebase dependencies Missing", 0), 0u);
    // The report itself starts on the main thread, between frames.
    EXPECT_TRUE(chat.Requests().empty());
    RunUntil([&] { return !chat.Requests().empty(); }, 300);
    ASSERT_EQ(chat.Requests().size(), 1u);
}

TEST_F(StartUp, SocialPlatformIsActivatedAtStartAndOnEveryResume) {
    Boot();
    EXPECT_EQ(social->initCalls, 1);
    EXPECT_EQ(social->activations, 0);
    // Activation waits for initialisation to complete, so the count goes from 0 to 1 only here;
    // the later resume adds one without initialising again.
    social->CompleteInit();
    EXPECT_EQ(social->activations, 1);

    host->RunFrame();
    host->SetPaused(true);
    EXPECT_EQ(social->activations, 1) << "pausing does nothing";
    host->SetPaused(false);
    EXPECT_EQ(social->activations, 2) << "an initialised platform is told at once";
    EXPECT_EQ(social->initCalls, 1);
}

TEST_F(StartUp, ASecondBootstrapObjectRemovesItself) {
    BootAppOnly();
    host->RunFrame();
    App* first = App::singleton();
    // The pointer is not used after the next frame, because the object removes itself.
    auto* second = Engine::CreateGameObject("App 2")->AddComponent<App>();
    (void)second;
    host->RunFrame();
    EXPECT_EQ(App::singleton(), first);
    EXPECT_EQ(social->initCalls, 1) << "the second one brought nothing up";
    // Cleared so that the single error below is counted alone: a listener left by the second
    // object would make it two lines.
    appAnalytics->Clear();
    Engine::Log::Error("once");
    EXPECT_EQ(appAnalytics->crashLines().size(), 1u) << "one listener, not two";
}

} // namespace
} // namespace Kestrune

namespace Kestrune {
namespace {

TEST_F(StartUp, BuildSettingsAreReadOnceAndRetriedWhileMissing) {
    using BuildTools::BuildSetting;
    BuildSetting::OverridePath((root / "absent.json").string());
    // The counter is a running total for the process, so only differences from a starting value
    // mean anything.
    int before = BuildSetting::LoadCount();
    EXPECT_FALSE(BuildSetting::IS_DEV());
    EXPECT_EQ(BuildSetting::CODE(), "");
    EXPECT_EQ(BuildSetting::LoadCount(), before + 2) << "a missing asset is tried again on every access";

    SetBuild(true, "http://static.invalid");
    // Taken again after SetBuild, so that any load made while switching settings is not counted.
    // The four getters below then share one load.
    before = BuildSetting::LoadCount();
    EXPECT_TRUE(BuildSetting::IS_DEV());
    EXPECT_EQ(BuildSetting::FIREBASE_URL(), "http://static.invalid");
    EXPECT_EQ(BuildSetting::CODE(), "kestrune");
    EXPECT_EQ(BuildSetting::DEVELOPER(), "U0DEV");
    EXPECT_EQ(BuildSetting::LoadCount(), before + 1);
    // The statics address is the configured URL and the game code joined by a slash.
    EXPECT_EQ(Statics::Helper::URL(), "http://static.invalid/kestrune");
}

} // namespace
} // namespace Kestrune
