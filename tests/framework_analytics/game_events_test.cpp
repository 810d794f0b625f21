// A game's own analytics events and placements: checked when declared against the
// service's limits, and only what was declared is sent.
#include "framework/core/GameEvents.h"

#include "sdk/Services.h"
#include "sdk/analytics/RecordingAppAnalytics.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace Kestrune {
namespace {

using Core::GameEvents;

class GameEventsTest : public testing::Test {
protected:
    void SetUp() override {
        GameEvents::ResetForTests();
        auto recording = std::make_unique<Sdk::RecordingAppAnalytics>();
        app = recording.get();
        Sdk::Services::SetAppAnalytics(std::move(recording));
    }
    void TearDown() override {
        GameEvents::ResetForTests();
        Sdk::Services::Reset();
    }
    Sdk::RecordingAppAnalytics* app = nullptr;
};

TEST_F(GameEventsTest, ADeclarationThatBreaksAServiceLimitIsRefusedNamingTheRule) {
    std::vector<std::string> many;
    for (int i = 0; i < 26; ++i) many.push_back("p" + std::to_string(i));
    struct Case {
        std::string name;
        std::vector<std::string> parameters;
        const char* why; ///< empty: declared
    };
    const Case cases[] = {
        {"coin_caught", {"wave", "combo"}, ""},
        {"coin_caught", {}, "declared already"},
        {"level_end", {}, "the framework's catalogue"},
        {"level", {}, "the framework's catalogue"},
        {"first_open", {}, "reserved by the service"},
        {"firebase_thing", {}, "1 to 40 letters"},
        {"9lives", {}, "1 to 40 letters"},
        {std::string(41, 'a'), {}, "1 to 40 letters"},
        {"with space", {}, "1 to 40 letters"},
        {"too_many", many, "at most 25 parameters"},
        {"bad_param", {"ok", "ga_x"}, "parameter \"ga_x\""},
        {"twice", {"a", "a"}, "named twice"},
    };
    for (const Case& c : cases) {
        Testing::LogCapture log;
        EXPECT_EQ(GameEvents::DeclareEvent(c.name, c.parameters), std::string(c.why).empty()) << c.name;
        if (*c.why) {
            EXPECT_TRUE(log.Mentions(c.why, Engine::LogType::Warning)) << c.name;
        }
    }
    EXPECT_TRUE(GameEvents::IsEvent("coin_caught"));
    EXPECT_FALSE(GameEvents::IsEvent("too_many")) << "a refused declaration leaves nothing behind";

    EXPECT_TRUE(GameEvents::DeclarePlacement("after_wave"));
    EXPECT_FALSE(GameEvents::DeclarePlacement("after_wave"));
    EXPECT_FALSE(GameEvents::DeclarePlacement(""));
    EXPECT_FALSE(GameEvents::DeclarePlacement(std::string(101, 'x')));
    EXPECT_TRUE(GameEvents::IsPlacement("after_wave"));
}

TEST_F(GameEventsTest, OnlyADeclaredEventWithItsDeclaredParametersIsSent) {
    ASSERT_TRUE(GameEvents::DeclareEvent("coin_caught", {"wave"}));
    Testing::LogCapture log;
    EXPECT_TRUE(GameEvents::Log("coin_caught", {Sdk::Parameter::Integer("wave", 3)}));
    EXPECT_FALSE(GameEvents::Log("coin_missed"));
    EXPECT_FALSE(GameEvents::Log("coin_caught", {Sdk::Parameter::Integer("combo", 2)}));
    EXPECT_TRUE(log.Mentions("\"coin_missed\" is refused: it was never declared", Engine::LogType::Warning));
    EXPECT_TRUE(log.Mentions("no parameter \"combo\"", Engine::LogType::Warning));
    ASSERT_EQ(app->events().size(), 1u);
    EXPECT_EQ(app->events()[0].Describe(), "app: coin_caught [wave:int=3]");
}

} // namespace
} // namespace Kestrune
