/*
 * Sends events to a local analytics service and checks which it accepts, drops, counts, warns
 * about and writes. The usual path is settings, Initialize, Add calls, then the service's counters
 * and the captured warnings, or the JSON lines file read back. The fixture gives each test its own
 * data folder, which matters because the day's counts are kept there between service objects.
 * Tests of the daily limits replace the date with a string they can change, while timers run on
 * the engine host's clock.
 */
#include "SdkTestSupport.h"

#include "engine/loop/Host.h"
#include "sdk/analytics/ImpressionFeed.h"
#include "sdk/analytics/LocalGameAnalytics.h"
#include "support/Files.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace Kestrune;
using namespace Kestrune::Sdk;

namespace {

// The cases below use "gem" and "gift" as undeclared names, so adding either here would turn an
// expected drop into an accepted event.
GameAnalyticsSettings Declared() { return {{"coin"}, {"buy", "reward"}}; }

class GameAnalyticsTest : public testing::Test {
protected:
    // Made before the test body runs, so a service built there already finds the temporary data
    // folder.
    Sdk::Testing::TempDataDir dir;
    Sdk::Testing::LogCapture log;
    std::string eventsFile() const { return dir.path() + "/analytics/game.jsonl"; }
    LocalGameAnalytics::Options Options() const { return {.settings = Declared()}; }
};

struct Case {
    const char* label;
    std::function<void(GameAnalytics&)> send;
    bool accepted;
};

} // namespace

TEST_F(GameAnalyticsTest, InvalidEventsAreDroppedWithAWarningAndValidOnesWrittenInOrder) {
    using PS = ProgressionStatus;
    // The longest accepted text and one character more, which pins the limit at exactly 64. The
    // lambdas that use them capture by reference, so both must outlive the table.
    const std::string long64(64, 'a'), long65(65, 'a');
    const std::vector<Case> cases = {
        {"progression", [](GameAnalytics& g) { g.AddProgressionEvent(PS::Start, "level_1"); }, true},
        {"progression with score", [](GameAnalytics& g) { g.AddProgressionEvent(PS::Complete, "level_1", 12); }, true},
        {"every allowed character", [](GameAnalytics& g) { g.AddProgressionEvent(PS::Fail, "Level 1-(a)!?._", 0); },
         true},
        {"64 characters", [&](GameAnalytics& g) { g.AddProgressionEvent(PS::Start, long64); }, true},
        {"65 characters", [&](GameAnalytics& g) { g.AddProgressionEvent(PS::Start, long65); }, false},
        {"empty progression", [](GameAnalytics& g) { g.AddProgressionEvent(PS::Start, ""); }, false},
        {"colon in progression", [](GameAnalytics& g) { g.AddProgressionEvent(PS::Start, "world:1"); }, false},
        {"status out of range", [](GameAnalytics& g) { g.AddProgressionEvent(static_cast<PS>(0), "level_1"); }, false},
        {"resource",
         [](GameAnalytics& g) { g.AddResourceEvent(ResourceFlow::Source, "coin", 5.f, "reward", "LevelEnd"); }, true},
        {"zero amount", [](GameAnalytics& g) { g.AddResourceEvent(ResourceFlow::Sink, "coin", 0.f, "buy", "Shop"); },
         false},
        {"negative amount",
         [](GameAnalytics& g) { g.AddResourceEvent(ResourceFlow::Sink, "coin", -1.f, "buy", "Shop"); }, false},
        {"NaN amount",
         [](GameAnalytics& g) { g.AddResourceEvent(ResourceFlow::Sink, "coin", std::nanf(""), "buy", "Shop"); }, false},
        {"undeclared currency",
         [](GameAnalytics& g) { g.AddResourceEvent(ResourceFlow::Sink, "gem", 1.f, "buy", "Shop"); }, false},
        {"undeclared item type",
         [](GameAnalytics& g) { g.AddResourceEvent(ResourceFlow::Sink, "coin", 1.f, "gift", "Shop"); }, false},
        {"empty item id", [](GameAnalytics& g) { g.AddResourceEvent(ResourceFlow::Sink, "coin", 1.f, "buy", ""); },
         false},
        {"ad", [](GameAnalytics& g) { g.AddAdEvent(AdAction::Show, AdType::Interstitial, "ironsource", "levelend"); },
         true},
        {"ad with duration",
         [](GameAnalytics& g) { g.AddAdEvent(AdAction::Show, AdType::RewardedVideo, "ironsource", "levelend", 1500); },
         true},
        {"banner with empty placement",
         [](GameAnalytics& g) { g.AddAdEvent(AdAction::Clicked, AdType::Banner, "ironsource", ""); }, false},
        {"failed show with reason",
         [](GameAnalytics& g) {
             g.AddAdEvent(AdAction::FailedShow, AdType::Banner, "ironsource", "bottom", NoAdReason::NoFill);
         },
         true},
        {"SDK name with an underscore",
         [](GameAnalytics& g) { g.AddAdEvent(AdAction::Show, AdType::Banner, "my_network", "bottom"); }, false},
        {"SDK name with a space",
         [](GameAnalytics& g) { g.AddAdEvent(AdAction::Show, AdType::Banner, "my network", "bottom"); }, false},
        {"SDK name of digits and letters",
         [](GameAnalytics& g) { g.AddAdEvent(AdAction::Show, AdType::Banner, "network2", "bottom"); }, true},
        {"reason without FailedShow",
         [](GameAnalytics& g) { g.AddAdEvent(AdAction::Show, AdType::Banner, "ironsource", "", NoAdReason::NoFill); },
         false},
        {"upper-case SDK name",
         [](GameAnalytics& g) { g.AddAdEvent(AdAction::Show, AdType::Banner, "ironSource", ""); }, false},
        {"empty SDK name", [](GameAnalytics& g) { g.AddAdEvent(AdAction::Show, AdType::Banner, "", ""); }, false},
        {"33-character SDK name",
         [](GameAnalytics& g) { g.AddAdEvent(AdAction::Show, AdType::Banner, std::string(33, 'a'), ""); }, false},
        {"64-character placement",
         [&](GameAnalytics& g) { g.AddAdEvent(AdAction::Show, AdType::Banner, "sdk", long64); }, true},
        {"65-character placement",
         [&](GameAnalytics& g) { g.AddAdEvent(AdAction::Show, AdType::Banner, "sdk", long65); }, false},
    };
    LocalGameAnalytics game(Options());
    game.Initialize();
    std::vector<std::string> acceptedLabels;
    for (const auto& c : cases) {
        const auto before = game.rejections().size();
        c.send(game);
        EXPECT_EQ(game.rejections().size() == before, c.accepted) << c.label;
        if (c.accepted) acceptedLabels.push_back(c.label);
    }
    // One warning for each rejection and none besides, setup included, since the capture started
    // before the service was made.
    EXPECT_EQ(log.Texts(Engine::LogType::Warning).size(), game.rejections().size());
    // The service is still alive, so its events are flushed by hand before the file is read.
    game.Flush();

    auto lines = Sdk::Testing::ReadJsonLines(eventsFile());
    ASSERT_EQ(lines.size(), acceptedLabels.size());
    EXPECT_EQ(lines[1]["event"], "progression");
    // Parameters form an ordered array, so this comparison fixes their order, names and type tags
    // as well as the values.
    EXPECT_EQ(lines[1]["params"], nlohmann::json::parse(R"([
        {"name":"status","type":"text","value":"Complete"},
        {"name":"progression","type":"text","value":"level_1"},
        {"name":"score","type":"int","value":12}])"));
    EXPECT_EQ(lines[4]["event"], "resource");
    EXPECT_EQ(lines[4]["params"][2], nlohmann::json::parse(R"({"name":"amount","type":"double","value":5.0})"));
    EXPECT_EQ(lines[6]["params"][4], nlohmann::json::parse(R"({"name":"duration","type":"int","value":1500})"));
    EXPECT_EQ(lines[7]["params"][4], nlohmann::json::parse(R"({"name":"noAdReason","type":"text","value":"NoFill"})"));
}

// Lists longer than the limits are shortened from the end, not refused: of c0 to c59 the first
// fifty stay, c0 to c49, and of t0 to t24 the first twenty, t0 to t19.
TEST_F(GameAnalyticsTest, DeclaredListsAreCutAtTheServicesLimits) {
    GameAnalyticsSettings many;
    for (int i = 0; i < 60; ++i) many.currencies.push_back("c" + std::to_string(i));
    for (int i = 0; i < 25; ++i) many.itemTypes.push_back("t" + std::to_string(i));
    LocalGameAnalytics game({.settings = many});
    game.Initialize();
    EXPECT_EQ(game.settings().currencies.size(), 50u);
    EXPECT_EQ(game.settings().itemTypes.size(), 20u);
    // One warning per shortened list, however many names it loses. It is counted before any event
    // is sent, since the two drops below would add their own.
    EXPECT_EQ(log.Texts(Engine::LogType::Warning).size(), 2u);
    // The last names kept, c49 and t19, pass together. The next two calls each pair one name just
    // past a limit with a valid one, so each list is shown to refuse on its own.
    game.AddResourceEvent(ResourceFlow::Source, "c49", 1.f, "t19", "Shop");
    game.AddResourceEvent(ResourceFlow::Source, "c50", 1.f, "t0", "Shop");
    game.AddResourceEvent(ResourceFlow::Source, "c0", 1.f, "t20", "Shop");
    EXPECT_EQ(game.acceptedEvents(), 1u);
}

// One user's day: at most 500 events, and at most 8,000 distinct progression
// values; the game adds a new level_N every game. A new day starts afresh.
TEST_F(GameAnalyticsTest, DailyLimitsDropWhatGoesOverWithOneWarningADay) {
    // The services read this string through a reference whenever they ask for the date, so
    // assigning to it moves them to another day while they run.
    std::string today = "2024-05-01";
    struct Limit {
        const char* what;
        std::size_t allowed;
        std::function<void(GameAnalytics&, int)> send;
    };
    const std::vector<Limit> limits = {
        {"events", LocalGameAnalytics::MaxEventsPerDay,
         [](GameAnalytics& g, int) { g.AddProgressionEvent(ProgressionStatus::Start, "level_1"); }},
        {"ad events count too", LocalGameAnalytics::MaxEventsPerDay,
         [](GameAnalytics& g, int) { g.AddAdEvent(AdAction::Show, AdType::Interstitial, "ironsource", "levelend"); }},
    };
    for (const auto& limit : limits) {
        SCOPED_TRACE(limit.what);
        log.Clear();
        LocalGameAnalytics game({.settings = Declared(), .today = [&today] { return today; }});
        game.Initialize();
        // With a cap of 500, calls 1 to 500 are accepted and the remaining 100 are dropped, yet
        // together they give one warning.
        for (int i = 0; i < 600; ++i) limit.send(game, i);
        EXPECT_EQ(game.acceptedEvents(), limit.allowed);
        EXPECT_EQ(game.droppedToday(), 600u - limit.allowed);
        EXPECT_EQ(log.Texts(Engine::LogType::Warning).size(), 1u);
        today = "2024-05-02";
        limit.send(game, 0);
        EXPECT_EQ(game.acceptedEvents(), limit.allowed + 1) << "the next day counts anew";
        // Back to the first day for the next round. The last event of this round was counted on
        // the second day, so the new service does not inherit a full one.
        today = "2024-05-01";
    }

    // Cardinality: one user's 500 events a day never reach it, so the per-user cap
    // is lifted here; the 8,001st distinct value of a day is dropped, repeats are not.
    LocalGameAnalytics game({.settings = Declared(), .today = [&today] { return today; }, .eventsPerDay = 0});
    game.Initialize();
    log.Clear();
    // The bound is inclusive: with a limit of 8,000 this sends 8,001 values, level_0 to
    // level_8000, and the last finds the day's set full.
    for (std::size_t i = 0; i <= LocalGameAnalytics::MaxProgressionValuesPerDay; ++i)
        game.AddProgressionEvent(ProgressionStatus::Start, "level_" + std::to_string(i));
    // A value already seen today passes even with the set full, which makes 8,000 accepted values
    // plus this one.
    game.AddProgressionEvent(ProgressionStatus::Complete, "level_1");
    EXPECT_EQ(game.acceptedEvents(), LocalGameAnalytics::MaxProgressionValuesPerDay + 1);
    EXPECT_EQ(game.droppedToday(), 1u);
    ASSERT_EQ(log.Texts(Engine::LogType::Warning).size(), 1u);
    EXPECT_THAT(log.Texts(Engine::LogType::Warning)[0], testing::HasSubstr("level_8000"));
}

// The limits are the day's, not a run's: runs on one day share them through the
// data folder, and a damaged record of the day counts for nothing.
TEST_F(GameAnalyticsTest, RunsOfOneDayShareTheDailyLimits) {
    std::string today = "2024-05-01";
    // One run is one service from construction to destruction; the count returned is that
    // service's own. What passes from run to run is the record in the data folder.
    const auto run = [&today](int events) {
        LocalGameAnalytics game({.settings = Declared(), .today = [&today] { return today; }});
        game.Initialize();
        for (int i = 0; i < events; ++i) game.AddProgressionEvent(ProgressionStatus::Start, "level_1");
        return game.acceptedEvents();
    };
    EXPECT_EQ(run(300), 300u);
    // 300 of the 500 are used up, so 200 of these 300 get through, and the third run finds nothing
    // left.
    EXPECT_EQ(run(300), LocalGameAnalytics::MaxEventsPerDay - 300) << "the second run of the day";
    EXPECT_EQ(run(10), 0u);
    today = "2024-05-02";
    EXPECT_EQ(run(10), 10u) << "a new day counts anew";
    // Cut off inside a string, so it is not valid JSON even though it carries today's date. No
    // service is alive at this point that could write over it.
    Kestrune::Testing::WriteBytes(dir.path() + "/analytics/game-day.json", "{\"date\":\"2024-05-02\",\"events\":\"x");
    EXPECT_EQ(run(10), 10u);
}

// An early event is rejected for good rather than held back: after Initialize the accepted count
// is 1, for the second call alone.
TEST_F(GameAnalyticsTest, EventsBeforeInitialisationAreDropped) {
    LocalGameAnalytics game(Options());
    game.AddProgressionEvent(ProgressionStatus::Start, "level_1");
    ASSERT_EQ(game.rejections().size(), 1u);
    EXPECT_THAT(game.rejections()[0].message, testing::HasSubstr("not initialised"));
    game.Initialize();
    game.AddProgressionEvent(ProgressionStatus::Start, "level_1");
    EXPECT_EQ(game.acceptedEvents(), 1u);
}

TEST_F(GameAnalyticsTest, PackagedSettingsDeclareTheGamesCurrencyAndItemTypes) {
    LocalGameAnalytics game;
    game.Initialize();
    EXPECT_EQ(game.settings().currencies, std::vector<std::string>{"coin"});
    EXPECT_EQ(game.settings().itemTypes, (std::vector<std::string>{"buy", "reward"}));
    EXPECT_TRUE(log.Texts(Engine::LogType::Error).empty());

    std::string why;
    // In turn: no text, an array where an object is needed, a missing list, a string in place of a
    // list, a number in a list and an empty name.
    for (const char* broken : {"", "[]", R"({"currencies":["coin"]})", R"({"currencies":"coin","itemTypes":[]})",
                               R"({"currencies":[1],"itemTypes":[]})", R"({"currencies":[""],"itemTypes":[]})"}) {
        EXPECT_FALSE(GameAnalyticsSettings::Parse(broken, &why)) << broken;
        EXPECT_FALSE(why.empty()) << broken;
    }
}

// The host advances 60 frames a second here, so 30 frames are 500 ms. "levelend" counts 30 + 60
// frames, 1,500 ms, and "other", which is not paused, counts all 150, 2,500 ms.
TEST_F(GameAnalyticsTest, TimersMeasureMillisecondsOfTheHostClockExceptWhilePaused) {
    Engine::Host host(Engine::HostConfig{});
    host.RunFrame();
    // Initialize is not called: timers work without it, unlike events.
    LocalGameAnalytics game(Options());
    game.StartTimer("levelend");
    game.StartTimer("other");
    host.Run(30); // 0.5 s
    game.PauseTimer("levelend");
    game.PauseTimer("levelend"); // a second pause changes nothing
    host.Run(60);                // paused: not counted
    game.ResumeTimer("levelend");
    game.ResumeTimer("levelend");
    host.Run(60); // 1 s
    EXPECT_EQ(game.StopTimer("levelend"), 1500);
    EXPECT_EQ(game.StopTimer("other"), 2500);
    EXPECT_EQ(game.StopTimer("levelend"), 0) << "a stopped timer is gone";
    game.StartTimer("other");
    host.Run(6);
    EXPECT_EQ(game.StopTimer("other"), 100) << "a restart measures from zero";
}

TEST_F(GameAnalyticsTest, SubscribedServiceRecordsImpressionsAsAdRevenue) {
    const std::size_t listenersBefore = ImpressionFeed::ListenerCount();
    {
        LocalGameAnalytics game(Options());
        game.Initialize();
        ImpressionFeed::Publish({"network", "unit", "instance", 0.0125});
        EXPECT_EQ(game.acceptedEvents(), 0u) << "not subscribed yet";
        game.SubscribeAdImpressions();
        // A double registration would record the next two impressions twice and give 4 accepted
        // events instead of 2.
        game.SubscribeAdImpressions(); // once is enough
        ImpressionFeed::Publish({"network", "unit", "instance", 0.0125});
        // An impression without revenue is still an event; its value is written as null rather
        // than as 0.
        ImpressionFeed::Publish({"network", "unit", "instance", std::nullopt});
        EXPECT_EQ(game.acceptedEvents(), 2u);
    }
    EXPECT_EQ(ImpressionFeed::ListenerCount(), listenersBefore) << "a destroyed service leaves the feed";
    ImpressionFeed::Publish({"network", "unit", "instance", 1.0}); // must not reach the dead service

    // No Flush is needed: the service is gone, and both its events are in the file. The
    // impressions published before subscribing and after destruction must not appear.
    auto lines = Sdk::Testing::ReadJsonLines(eventsFile());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "impression");
    EXPECT_EQ(lines[0]["params"][3]["value"], 0.0125);
    EXPECT_TRUE(lines[1]["params"][3]["value"].is_null());
}
