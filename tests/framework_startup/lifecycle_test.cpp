// The app lifecycle as any game runs in it: the four calls, the game's state that
// its hooks get, and the one command line.
#include "framework_startup/StartupFixture.h"

#include "framework/core/AppCallbacks.h"
#include "framework/core/CommandLine.h"

#include <gmock/gmock.h>

namespace Kestrune {
namespace {

using Core::AppResult;

/// A game whose whole state is its flag and what its hooks saw.
struct CountState : Core::GameState {
    long long stopAt = 0;
    Core::AppState* seenByScene = nullptr;
    bool configured = false;
};

Core::GameSetup CountGame() {
    Core::GameSetup g;
    g.product = "Kestrune";
    g.program = "count";
    g.newState = [] { return std::make_unique<CountState>(); };
    g.addFlags = [](Core::AppState& app, Core::CommandLine& cmd) {
        cmd.AddOption("--stop-at", "N", "end at frame N", [&s = app.game<CountState>()](const std::string& v) {
            auto n = Core::CommandLine::Integer(v, 1, 1000);
            if (!n) return std::string("--stop-at takes 1 to 1000");
            s.stopAt = *n;
            return std::string();
        });
    };
    g.registerScenes = [](Core::AppState& app) {
        Engine::SceneManager::Register(0, "Only",
                                       [&s = app.game<CountState>()] { s.seenByScene = Core::AppState::Current(); });
    };
    g.configure = [](Core::AppState& app) {
        CountState& s = app.game<CountState>();
        s.configured = true;
        if (s.stopAt > 0) app.runtime().stopWhen = [&s] { return Engine::Time::frameCount() >= s.stopAt; };
    };
    g.summary = [](Core::AppState& app, nlohmann::ordered_json& out) { out["stopAt"] = app.game<CountState>().stopAt; };
    return g;
}

AppResult Init(std::unique_ptr<Core::AppState>& app, std::vector<const char*> args) {
    args.insert(args.begin(), "count");
    return Core::AppInit(app, CountGame(), static_cast<int>(args.size()), args.data());
}

using LifecycleTest = Testing::StartupTest;

TEST_F(LifecycleTest, AHeadlessRunGoesThroughTheFourCallsWithTheGamesOwnState) {
    std::unique_ptr<Core::AppState> app;
    ASSERT_EQ(Init(app, {"--headless", "--seed", "7", "--stop-at", "12"}), AppResult::Continue);
    CountState& s = app->game<CountState>();
    EXPECT_TRUE(s.configured);
    EXPECT_EQ(s.seenByScene, app.get()) << "a scene finds its run's state";
    AppResult r = AppResult::Continue;
    int frames = 0;
    while (r == AppResult::Continue && frames < 100) {
        r = Core::AppIterate(*app);
        ++frames;
    }
    EXPECT_EQ(r, AppResult::Success);
    EXPECT_EQ(frames, 12);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Core::AppQuit(*app, r), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "{\"frames\":12,\"scene\":0,\"seed\":7,\"stopAt\":12}\n");
}

TEST_F(LifecycleTest, ARunThatCannotStartEndsWithItsStatusAndNoRuntime) {
    struct Case {
        std::vector<const char*> args;
        AppResult result;
        int status;
        const char* stream; ///< what the reason or the help starts with
    };
    const Case cases[] = {
        {{"--headless", "--bogus"}, AppResult::Failure, 2, "count: unknown option --bogus\nusage: count "},
        {{"--stop-at", "0"}, AppResult::Failure, 2, "count: --stop-at takes 1 to 1000\n"},
        {{"--help"}, AppResult::Success, 0, "  --headless"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Core::AppState> app;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const AppResult r = Init(app, c.args);
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, c.result) << c.args.back();
        ASSERT_TRUE(app);
        EXPECT_FALSE(app->hasRuntime()) << c.args.back();
        EXPECT_THAT(c.status == 0 ? out : err, ::testing::StartsWith(c.stream));
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(Core::AppQuit(*app, r), c.status) << c.args.back();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no summary for a run that never started";
    }
}

TEST_F(LifecycleTest, BackgroundPausesForegroundResumesAndQuitEndsTheRun) {
    std::unique_ptr<Core::AppState> app;
    ASSERT_EQ(Init(app, {"--headless"}), AppResult::Continue);
    ASSERT_EQ(Core::AppIterate(*app), AppResult::Continue);
    Core::AppEvent(*app, Core::AppEventType::Background);
    EXPECT_TRUE(app->runtime().host().paused());
    Core::AppEvent(*app, Core::AppEventType::Foreground);
    EXPECT_FALSE(app->runtime().host().paused());
    Core::AppEvent(*app, Core::AppEventType::Quit);
    EXPECT_EQ(Core::AppIterate(*app), AppResult::Success);
}

} // namespace
} // namespace Kestrune
