// The framework's start-up for any game: its command line with the game's own
// flags, and the runtime that runs the game's scenes.
#include "framework_startup/StartupFixture.h"

#include "engine/loop/Host.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/platform/TypeRegistry.h"
#include "framework/core/CommandLine.h"
#include "framework/core/Loader.h"
#include "framework/core/Runtime.h"

#include <gmock/gmock.h>

#include <fstream>
#include <stdexcept>

namespace Kestrune {
namespace {

using Core::CommandLine;
using ::testing::HasSubstr;

/// A game's flags as a game adds them, recording what they were given.
struct GameFlags {
    bool cheat = false;
    int level = 0;
    void AddTo(CommandLine& cmd) {
        cmd.AddSwitch("--cheat", "start with every level open", [this] { cheat = true; });
        cmd.AddOption("--level", "N", "start at level N\n(1 to 99)", [this](const std::string& v) -> std::string {
            auto n = CommandLine::Integer(v, 1, 99);
            if (!n) return "--level takes a level number";
            level = static_cast<int>(*n);
            return {};
        });
    }
};

TEST(CommandLineTest, TheFrameworksFlagsAndTheGamesAreReadTogether) {
    struct Case {
        std::vector<const char*> args;
        std::string error; ///< empty: parses
    };
    const Case cases[] = {
        {{"--headless", "--frames", "600", "--cheat", "--seed", "7", "--level", "3", "--data-dir", "/tmp/d"}, ""},
        {{"--level", "0"}, "--level takes a level number"},
        {{"--level"}, "missing value for --level"},
        {{"--frames"}, "missing value for --frames"},
        {{"--frames", "6x"}, "--frames takes a whole number from 0 to 9223372036854775807, not \"6x\""},
        {{"--seed", "-1"}, "--seed takes a whole number from 0 to 4294967295, not \"-1\""},
        {{"--data-dir", ""}, "--data-dir needs a folder name"},
        {{"--bot"}, "unknown option --bot"},
    };
    for (const Case& c : cases) {
        CommandLine cmd("falling");
        GameFlags flags;
        flags.AddTo(cmd);
        std::vector<const char*> argv{"falling"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string error;
        auto o = cmd.TryParse(static_cast<int>(argv.size()), argv.data(), &error);
        EXPECT_EQ(error, c.error) << c.args.front();
        EXPECT_EQ(o.has_value(), c.error.empty()) << c.args.front();
        if (!o) continue;
        EXPECT_TRUE(o->headless);
        EXPECT_EQ(o->frames, 600);
        EXPECT_EQ(o->seed, 7u);
        EXPECT_EQ(o->dataDir, "/tmp/d");
        EXPECT_TRUE(flags.cheat);
        EXPECT_EQ(flags.level, 3);
    }
}

TEST(CommandLineTest, AGameFlagNeverShadowsAnotherAndShowsInTheUsage) {
    CommandLine cmd("falling");
    GameFlags flags;
    flags.AddTo(cmd);
    EXPECT_FALSE(cmd.AddSwitch("--seed", "", [] {})) << "the framework's";
    EXPECT_FALSE(cmd.AddSwitch("--keys", "", [] {})) << "the framework's";
    EXPECT_FALSE(cmd.AddSwitch("--cheat", "", [] {})) << "the game's own, twice";
    EXPECT_FALSE(cmd.AddOption("level", "N", "", [](const std::string&) { return std::string(); })) << "no leading --";
    const std::string usage =
        "usage: falling [--headless] [--frames N] [--seed S] [--data-dir DIR] [--screenshot FILE]\n"
        "               [--cheat] [--level N] [--keys LIST]\n"
        "               [--fullscreen] [--fixed-clock] [--touch-screen] [--ads-off] [--build-setting FILE] "
        "[--startup-timing] "
        "[--help]\n";
    EXPECT_EQ(cmd.Usage(), usage);
    // Each meaning in one column, its further lines under its first.
    const std::string help = cmd.Help();
    EXPECT_THAT(help, HasSubstr("  --screenshot FILE      write the last frame as PNG\n"
                                "  --cheat                start with every level open\n"
                                "  --level N              start at level N\n"
                                "                         (1 to 99)\n"
                                "  --keys LIST"));
    EXPECT_TRUE(help.ends_with("print this and exit\n\n" + usage));
}

/// Notes, when it is destroyed, whether the physics world and a body in it are still there.
class BodyWatcher : public Engine::Behaviour {
public:
    static inline std::vector<std::string> seen;
    void OnDestroy() override {
        Engine::Physics2D* p = Engine::Physics2D::Current();
        seen.push_back(p && p->OverlapPoint({0.f, 0.f}) ? "physics and body there" : "gone");
    }
};

using RuntimeTest = Testing::StartupTest;

// Headless, nobody reads the failure screen of a scene that failed to build: the
// run ends at that frame instead of idling through its frame limit.
TEST_F(RuntimeTest, AHeadlessRunEndsWhenASceneFailedToBuild) {
    Engine::SceneManager::Register(0, "Loading", [] {});
    Engine::SceneManager::Register(1, "Broken", [] { throw std::runtime_error("no layout"); });
    Core::RuntimeConfig rc;
    rc.frames = 600;
    Core::Runtime runtime(rc);
    runtime.stopWhen = [] {
        if (Engine::Time::frameCount() == 3) Engine::SceneManager::LoadScene(1);
        return false;
    };
    runtime.Run(0);
    EXPECT_LE(runtime.framesRun(), 4) << "the load happens at the end of the frame after the request";
    EXPECT_THAT(runtime.host().sceneFailure(), ::testing::HasSubstr("no layout"));
}

TEST_F(RuntimeTest, RunsTheGamesScenesUntilItsOwnEndAndTearsDownBeforeItsSystems) {
    BodyWatcher::seen.clear();
    Engine::SceneManager::Register(0, "Field", [] {
        // The watcher goes first in teardown; the body after it.
        Engine::CreateGameObject("Watcher")->AddComponent<BodyWatcher>();
        Engine::GameObject* o = Engine::CreateGameObject("Body");
        o->AddComponent<Engine::RigidBody2D>()->SetGravityScale(0.f);
        o->AddComponent<Engine::CircleCollider2D>()->SetRadius(1.f);
    });
    {
        Core::RuntimeConfig rc;
        rc.frames = 100;
        Core::Runtime runtime(rc);
        runtime.stopWhen = [] { return Engine::Time::frameCount() >= 5; };
        runtime.Run(0);
        EXPECT_EQ(runtime.framesRun(), 5);
        const std::string png = (root / "frame.png").string();
        ASSERT_TRUE(runtime.SaveScreenshot(png));
        std::ifstream in(png, std::ios::binary);
        char magic[4] = {};
        in.read(magic, 4);
        EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    }
    EXPECT_EQ(BodyWatcher::seen, std::vector<std::string>{"physics and body there"});
    EXPECT_FALSE(Logged(Engine::LogType::Error, ""));
}

// The runtime brings the framework's parser; a game that registers its own once the
// runtime exists gets its own, and the loader uses it.
TEST_F(RuntimeTest, AGamesParserRegisteredAfterTheRuntimeReplacesItsDefault) {
    Engine::SceneManager::Register(0, "Empty", [] {});
    Core::RuntimeConfig rc;
    rc.frames = 1;
    Core::Runtime runtime(rc);
    EXPECT_TRUE(
        (Engine::TypeRegistry::Register<Statics::IParser, Testing::RecordingParser>(Core::Loader::PARSER_TYPE)));
    auto parser = Engine::TypeRegistry::Create<Statics::IParser>(Core::Loader::PARSER_TYPE);
    ASSERT_NE(parser, nullptr);
    parser->ParseStatic("RemoteConfig", "[rc]");
    EXPECT_EQ(Testing::RecordingParser::Keys(), std::vector<std::string>{"RemoteConfig"});
    Engine::TypeRegistry::Unregister(Core::Loader::PARSER_TYPE);
    EXPECT_FALSE(Logged(Engine::LogType::Error, ""));
}

} // namespace
} // namespace Kestrune
