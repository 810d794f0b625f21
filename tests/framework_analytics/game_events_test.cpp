// A game's own analytics events and placements: checked when declared against the
// service's limits, and only what was declared is sent.
#include "framework/core/GameEvents.h"

#include "framework/core/AnalyticsString.h"
#include "sdk/Services.h"
#include "sdk/analytics/RecordingAppAnalytics.h"
#include "support/LogCapture.h"

#include <boost/describe/enumerators.hpp>
#include <boost/mp11/algorithm.hpp>
#include <gtest/gtest.h>

namespace Kestrune {
namespace {

using Core::GameEvents;

// Declarations live in static state shared by the whole test program, so they are reset before and
// after each test; otherwise a name declared in one test would be refused as a duplicate in the
// next.
class GameEventsTest : public testing::Test {
protected:
    void SetUp() override {
        GameEvents::ResetForTests();
        auto recording = std::make_unique<Sdk::RecordingAppAnalytics>();
        // The pointer is taken before ownership moves to Services. It is only borrowed, and must
        // not be used after Services::Reset.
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
    // Makes 26 distinct names, one over the limit of 25, so that the count is the only rule
    // broken.
    for (int i = 0; i < 26; ++i) many.push_back("p" + std::to_string(i));
    struct Case {
        std::string name;
        std::vector<std::string> parameters;
        const char* why; ///< empty: declared
    };
    // The order matters: the first entry declares coin_caught, which the second then repeats. The
    // 41-letter name is one over the limit.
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
        // A fresh capture for each case, so a warning from an earlier one cannot satisfy this
        // check.
        Testing::LogCapture log;
        EXPECT_EQ(GameEvents::DeclareEvent(c.name, c.parameters), std::string(c.why).empty()) << c.name;
        if (*c.why) {
            EXPECT_TRUE(log.Mentions(c.why, Engine::LogType::Warning)) << c.name;
        }
    }
    EXPECT_TRUE(GameEvents::IsEvent("coin_caught"));
    EXPECT_FALSE(GameEvents::IsEvent("too_many")) << "a refused declaration leaves nothing behind";
}

// Repeats a whole string, which std::string's fill constructor cannot do for a character of more
// than one byte. An n of zero or less gives an empty string.
std::string Times(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

// Every ad report carries its placement to both analytics services: game
// analytics' 64 characters are the limit, counted in characters, not bytes, and a
// broken byte (which the services would replace) is refused.
TEST_F(GameEventsTest, APlacementIsDeclaredOnceWithinTheLimitsTheCataloguesKeep) {
    struct Case {
        std::string placement;
        const char* why; ///< empty: declared
    };
    // The two-byte character shows that characters are counted: 64 of them are 128 bytes and pass,
    // 65 are refused. Of the broken names, \xff can never occur in UTF-8, and \xc3 opens a
    // two-byte sequence that the end of the string cuts off.
    const Case cases[] = {
        {"after_wave", ""},
        {"after_wave", "declared already"},
        {"levelend", "the framework's catalogue"},
        {"levelend_ad3x", "the framework's catalogue"},
        {"", "1 to 64 characters"},
        {std::string(64, 'x'), ""},
        {std::string(65, 'x'), "1 to 64 characters"},
        {Times("\xc3\xa9", 64), ""},
        {Times("\xc3\xa9", 65), "1 to 64 characters"},
        {"wave\xff", "valid UTF-8"},
        {"wave\xc3", "valid UTF-8"},
    };
    for (const Case& c : cases) {
        Testing::LogCapture log;
        EXPECT_EQ(GameEvents::DeclarePlacement(c.placement), std::string(c.why).empty()) << c.placement;
        if (*c.why) {
            EXPECT_TRUE(log.Mentions(c.why, Engine::LogType::Warning)) << c.placement;
        }
    }
    EXPECT_TRUE(GameEvents::IsPlacement("after_wave"));
    EXPECT_FALSE(GameEvents::IsPlacement("wave\xff"));

    // The catalogue's own placements keep the same rule.
    int catalogue = 0;
    // Called once for each enumerator of the two catalogue enums, with a descriptor whose name is
    // the enumerator's spelling. That spelling is the placement being checked.
    auto check = [&](auto described) {
        const std::string name = described.name;
        EXPECT_TRUE(GameEvents::IsValidPlacement(name)) << name;
        EXPECT_TRUE(GameEvents::IsPlacement(name)) << name;
        ++catalogue;
    };
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<Core::AnalyticsString::AD_Placement>>(check);
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<Core::AnalyticsString::FB_Placement>>(check);
    // The total over both enums. It keeps the loops from passing on an empty list, and has to be
    // changed whenever a placement is added or removed.
    EXPECT_EQ(catalogue, 18);
}

TEST_F(GameEventsTest, OnlyADeclaredEventWithItsDeclaredParametersIsSent) {
    ASSERT_TRUE(GameEvents::DeclareEvent("coin_caught", {"wave"}));
    Testing::LogCapture log;
    EXPECT_TRUE(GameEvents::Log("coin_caught", {Sdk::Parameter::Integer("wave", 3)}));
    EXPECT_FALSE(GameEvents::Log("coin_missed"));
    // The event is declared but this parameter is not, and that refuses the whole event instead of
    // sending it without the parameter.
    EXPECT_FALSE(GameEvents::Log("coin_caught", {Sdk::Parameter::Integer("combo", 2)}));
    EXPECT_TRUE(log.Mentions("\"coin_missed\" is refused: it was never declared", Engine::LogType::Warning));
    EXPECT_TRUE(log.Mentions("no parameter \"combo\"", Engine::LogType::Warning));
    // Only the first of the three calls got through. The assertion also stops the test before
    // events()[0] is read from an empty list.
    ASSERT_EQ(app->events().size(), 1u);
    EXPECT_EQ(app->events()[0].Describe(), "app: coin_caught [wave:int=3]");
}

} // namespace
} // namespace Kestrune
