// What a second game on the framework relies on: its own settings folder, a
// loader set to its own scenes and tables, and sessions that leave nothing behind.
#include "framework_startup/StartupFixture.h"

#include "engine/platform/TypeRegistry.h"
#include "framework/core/App.h"
#include "framework/core/Loader.h"
#include "framework/statics/DataBase.h"
#include "framework/statics/Parser.h"
#include "framework/statics/RemoteConfig.h"
#include "sdk/ads/AdNetworkConfig.h"
#include "sdk/analytics/GameAnalyticsSettings.h"

namespace Kestrune {
namespace {

using Core::App;
using Engine::LogType;
using Engine::SceneManager;
using Testing::RecordingParser;

/// A game scene object that publishes itself, as game singletons do.
class Keeper : public Engine::Behaviour {
public:
    static inline Keeper* instance = nullptr;
    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

class Reuse : public Testing::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        Statics::DataBase::ResetForTests();
        Keeper::instance = nullptr;
    }
    void TearDown() override {
        StartupTest::TearDown();
        Statics::DataBase::ResetForTests();
        Engine::TypeRegistry::Unregister(Core::Loader::PARSER_TYPE);
        Engine::Application::SetProduct("Kestrune", "1.4.2");
    }
    int FramesUntilScene(int index, int limit = 1000) {
        return RunUntil([index] { return SceneManager::activeSceneBuildIndex() == index; }, limit);
    }
};

TEST_F(Reuse, EachSettingsFileComesFromTheProductsOwnFolder) {
    Package("Kestrune/BuildSetting", R"({"_code": "kestrune"})");
    Package("Kestrune/AdNetwork", R"({"reward": {"name": "Ball Pack"}})");
    Package("Kestrune/GameAnalyticsSettings", R"({"currencies": ["coin"], "itemTypes": ["buy"]})");
    Package("Falling/BuildSetting", R"({"_code": "falling"})");
    Package("Falling/AdNetwork", R"({"reward": {"name": "Extra Life"}})");
    Package("Falling/GameAnalyticsSettings", R"({"currencies": ["gem"], "itemTypes": ["buy"]})");
    ASSERT_TRUE(Engine::Application::SetProduct("Falling", "1.0"));
    BuildTools::BuildSetting::OverridePath(""); // the packaged asset, not the fixture's file

    EXPECT_EQ(BuildTools::BuildSetting::CODE(), "falling");
    EXPECT_EQ(Sdk::AdNetworkConfig::LoadPackaged().rewardName, "Extra Life");
    auto analytics = Sdk::GameAnalyticsSettings::LoadPackaged();
    ASSERT_TRUE(analytics);
    EXPECT_EQ(analytics->currencies, std::vector<std::string>{"gem"});
}

TEST_F(Reuse, ALoaderSetByTheGameOpensItsSceneAfterItsTimeWithItsParser) {
    Package("text/statics/versions", R"({"Targets": 1})");
    Package("text/statics/Targets_1", "[targets]");
    SceneManager::Register(0, "Loading", [] {
        Engine::CreateGameObject("App")->AddComponent<App>();
        auto* loader = Engine::CreateGameObject("Loader")->AddComponent<Core::Loader>();
        loader->nextScene = 2;
        loader->minSeconds = 0.5f;
        loader->parserType = "Nobody.Parser"; // a parser given outright wins over the name
        loader->parser = std::make_shared<RecordingParser>();
    });
    SceneManager::Register(1, "NotThisOne", [] {});
    SceneManager::Register(2, "Play", [] {});
    MakeHost();
    host->LoadSceneNow(0);
    const int frames = FramesUntilScene(2);
    EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 2);
    // 0.5 s at 60 frames a second, counted from the loader's first frame.
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 31);
    EXPECT_EQ(RecordingParser::Keys(), std::vector<std::string>{"Targets"});
    EXPECT_FALSE(Logged(LogType::Error, ""));
}

// Two sessions in one process, as a test runner or a launcher has them: the
// second finds neither the first one's objects nor reports about its tables.
TEST_F(Reuse, ASecondSessionInTheProcessFindsNothingOfTheFirst) {
    Statics::RegisterTypes();
    Package("text/statics/versions", R"({"RemoteConfig": 1})");
    Package("text/statics/RemoteConfig_1",
            R"([{"id":0,"key":"","value":""},{"id":1,"key":"INTERSTIAL_INTERVAL","value":"60"}])");
    SceneManager::Register(0, "Loading", [] {
        Engine::CreateGameObject("App")->AddComponent<App>();
        Engine::CreateGameObject("Loader")->AddComponent<Core::Loader>();
    });
    SceneManager::Register(1, "Game", [] { Engine::CreateGameObject("GameManager")->AddComponent<Keeper>(); });

    for (int session = 1; session <= 2; ++session) {
        MakeHost();
        host->LoadSceneNow(0);
        FramesUntilScene(1, 3000);
        ASSERT_EQ(SceneManager::activeSceneBuildIndex(), 1) << "session " << session;
        ASSERT_NE(Keeper::instance, nullptr) << "session " << session;
        EXPECT_EQ(Statics::DataBase::GetCount<Statics::RemoteConfig>(), 1) << "session " << session;
        EXPECT_FALSE(Logged(LogType::Error, "")) << "session " << session;
        host.reset();
        EXPECT_EQ(Keeper::instance, nullptr) << "teardown gave the game object its OnDestroy";
        EXPECT_EQ(App::singleton(), nullptr);
    }
}

} // namespace
} // namespace Kestrune
