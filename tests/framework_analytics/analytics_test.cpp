/*
 * Checks what the game's analytics calls turn into at the app-analytics and game-analytics
 * services, down to parameter names, order and text. Most tests install recording services that
 * write to one shared journal, call an operation and compare the result exactly. The last test
 * installs the local services instead, which apply their own rules, and counts what they accept
 * and reject. The analytics state is global: registered extras and remembered error codes outlive
 * a call, so it is reset around each test that sends events.
 */
#include "framework/core/Analytics.h"
#include "framework/core/AnalyticsString.h"

#include "engine/loop/Host.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "sdk/Services.h"
#include "sdk/analytics/LocalAppAnalytics.h"
#include "sdk/analytics/LocalGameAnalytics.h"
#include "sdk/analytics/RecordingAppAnalytics.h"
#include "sdk/analytics/RecordingGameAnalytics.h"
#include "support/TempDir.h"

#include <boost/describe/enumerators.hpp>
#include <boost/mp11/algorithm.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>

using namespace Kestrune;
using Kestrune::Core::Analytics;
using Kestrune::Core::AnalyticsString;
using Action = Analytics::Ad_Action;
using testing::ElementsAre;

namespace {

class AnalyticsTest : public testing::Test {
protected:
    void SetUp() override {
        // The path is set before the reset and the services, so that nothing set up afterwards can
        // touch the real data folder.
        Engine::Paths::SetPersistentDataPath(_dir.path());
        Analytics::ResetState();
        auto recordingApp = std::make_unique<Sdk::RecordingAppAnalytics>(&journal);
        auto recordingGame = std::make_unique<Sdk::RecordingGameAnalytics>(&journal);
        // The services take ownership below; these plain pointers are kept for reading the
        // recordings and are good only until TearDown resets the services.
        app = recordingApp.get();
        game = recordingGame.get();
        Sdk::Services::SetAppAnalytics(std::move(recordingApp));
        Sdk::Services::SetGameAnalytics(std::move(recordingGame));
    }
    void TearDown() override {
        // Drops the registered extras too. Some of them capture locals of a test body that has
        // already ended, so they must not survive into the next test.
        Analytics::ResetState();
        Sdk::Services::Reset();
    }

    // Both recorders write here, which is what lets a test check the order of calls across the two
    // services. It has to outlive them, and does, as TearDown runs before the members are
    // destroyed.
    std::vector<std::string> journal;
    Sdk::RecordingAppAnalytics* app = nullptr;
    Sdk::RecordingGameAnalytics* game = nullptr;

private:
    Kestrune::Testing::TempDir _dir;
};

// One operation and the full list of lines it must leave in the journal. An empty list means that
// the operation may not reach either service.
struct CatalogueRow {
    const char* label;
    std::function<void()> send;
    /// "{X}" stands where the extras go: nothing, or the registered ones.
    std::vector<std::string> calls;
};

// Works on its own copy, so the shared catalogue keeps its markers for the next pass. With empty
// extras "skill_level:int=4{X}]" becomes "skill_level:int=4]"; otherwise the extras follow the 4,
// bringing their own leading comma. A line without the marker comes back unchanged, which is how
// an event that must not carry extras is checked.
std::vector<std::string> WithExtras(std::vector<std::string> lines, const std::string& extras) {
    for (auto& line : lines)
        if (auto at = line.find("{X}"); at != std::string::npos) line.replace(at, 3, extras);
    return lines;
}

// Built once and used in both passes. Rows run in this order against the same analytics state, so
// a row that depends on a remembered error code sets that code itself. Stage 1 has a row of its
// own because completing it also sends tutorial_complete, which stage 2 does not.
const std::vector<CatalogueRow>& Catalogue() {
    static const std::vector<CatalogueRow> rows = {
        {"start",
         [] { Analytics::Event_Start(Analytics::PROGRESSION_EVENT, 7); },
         {"game: progression Start level_7", "app: level_start [level_name:int=7]"}},
        {"complete, stage 1",
         [] { Analytics::Event_Complete("level", 1, 12, 30.5f); },
         {"game: progression Complete level_1 score=12",
          "app: level_end [level_name:int=1, success:int=12, timespent:double=30.5]", "app: tutorial_complete []"}},
        {"complete, stage 2",
         [] { Analytics::Event_Complete("level", 2, 12, 30.5f); },
         {"game: progression Complete level_2 score=12",
          "app: level_end [level_name:int=2, success:int=12, timespent:double=30.5]"}},
        {"fail", [] { Analytics::Event_Fail("level", 3, 5); }, {"game: progression Fail level_3 score=5"}},
        {"upgrade",
         [] { Analytics::Event_Upgrade("power", 4); },
         {"app: skill_upgrade [skill_name:text=\"power\", skill_level:int=4{X}]"}},
        {"get coin",
         [] { Analytics::Event_GetCoin("coin", 50, "reward", "LevelEnd"); },
         {"game: resource Source coin 50 reward LevelEnd",
          "app: earn_virtual_currency [placement:text=\"LevelEnd\", Virtual_currency_name:text=\"coin\", "
          "item_name:text=\"coin\", value:int=50{X}]"}},
        {"use coin",
         [] { Analytics::Event_UseCoin("coin", 30, "buy", "Shop"); },
         {"game: resource Sink coin 30 buy Shop",
          "app: spend_virtual_currency [placement:text=\"Shop\", Virtual_currency_name:text=\"coin\", "
          "item_name:text=\"coin\", value:int=30{X}]"}},
        {"interstitial",
         [] { Analytics::EVENT_AdInterstitial(Action::dismissed, "levelend"); },
         {"app: ad_interstitial [placement:text=\"levelend\", action:text=\"dismissed\"{X}]"}},
        {"reward, first",
         [] { Analytics::EVENT_AdReward(Action::prompt, "levelend", true); },
         {"app: ad_rewarded [placement:text=\"levelend\", action:text=\"prompt\", is_first:int=1{X}]"}},
        {"reward, not first",
         [] { Analytics::EVENT_AdReward(Action::rewarded, "levelend", false); },
         {"app: ad_rewarded [placement:text=\"levelend\", action:text=\"rewarded\", is_first:int=0{X}]"}},
        {"log event", [] { Analytics::LogFirebase("visit_shop"); }, {"app: visit_shop []"}},
        {"rewarded load failure alone", [] { Analytics::HandleRewardedAdFailedToLoad(509); }, {}},
        {"rewarded show failure",
         [] {
             // A failed load only stores its code, as the row above shows with its empty list. The
             // report goes out when the show fails, with a reason taken from the stored code: 509
             // gives NoFill.
             Analytics::HandleRewardedAdFailedToLoad(509);
             Analytics::HandleInterstitialFailedToLoad(520); // the other format's code stays apart
             Analytics::HandleRewardedAdFailedToShow("levelend");
         },
         {"game: ad FailedShow RewardedVideo ironsource \"levelend\" reason=NoFill"}},
        {"rewarded time-out",
         [] {
             // Replaces the 509 left by the previous row. Without this line the reason would still
             // be NoFill instead of Unknown.
             Analytics::HandleRewardedAdFailedToLoad(-1);
             Analytics::HandleRewardedAdFailedToShow("levelend");
         },
         {"game: ad FailedShow RewardedVideo ironsource \"levelend\" reason=Unknown"}},
        {"rewarded shown and closed",
         [] {
             Analytics::HandleRewardedAdOpening("levelend");
             // The pause has to fall between opening and closing, while the timer for the
             // placement is running.
             Analytics::onApplicationPause(true, "levelend");
             Analytics::onApplicationPause(false, "levelend");
             Analytics::HandleUserEarnedReward("levelend");
             // Closing stops the timer first and then reports the show with the duration it got
             // back, here the 1500 supplied by the test loop.
             Analytics::HandleRewardedAdClosed("levelend");
         },
         {"game: startTimer levelend", "game: pauseTimer levelend", "game: resumeTimer levelend",
          "game: ad RewardReceived RewardedVideo ironsource \"levelend\"", "game: stopTimer levelend -> 1500",
          "game: ad Show RewardedVideo ironsource \"levelend\" duration=1500"}},
        {"interstitial show failure",
         [] {
             Analytics::HandleInterstitialFailedToLoad(520);
             // Sent after the interstitial's own code, so a store shared by the two formats would
             // give NoFill here instead of Offline.
             Analytics::HandleRewardedAdFailedToLoad(509);
             Analytics::HandleInterstitialFailedToShow("levelend");
         },
         {"game: ad FailedShow Interstitial ironsource \"levelend\" reason=Offline"}},
        {"interstitial opened and clicked",
         [] {
             Analytics::HandleInterstitialOpened("levelend");
             Analytics::HandleInterstitialLeftApplication("levelend");
         },
         {"game: ad Show Interstitial ironsource \"levelend\"",
          "game: ad Clicked Interstitial ironsource \"levelend\""}},
        {"banner failure and click",
         [] {
             // Unlike the other two formats, a banner reports a failed load at once, with no
             // failed show to wait for.
             Analytics::HandleBannerFailedToLoad(1022);
             Analytics::HandleBannerOpened();
         },
         {"game: ad FailedShow Banner ironsource \"\" reason=InvalidRequest",
          "game: ad Clicked Banner ironsource \"\""}},
        {"impression",
         [] {
             // Revenue goes out as text, not as a number, so its formatting is part of what is
             // checked.
             Sdk::ImpressionData d{"unityads", "rewarded_video", "Bidding", 0.0125};
             Analytics::HandleImpressionSuccessEvent(d);
         },
         {"app: ad_impression [ad_platform:text=\"ironSource\", ad_source:text=\"unityads\", "
          "ad_unit_name:text=\"rewarded_video\", "
          "ad_format:text=\"Bidding\", currency:text=\"USD\", value:text=\"0.0125\"]"}},
        {"impression without revenue",
         [] {
             Sdk::ImpressionData d{"net", "banner", "inst", std::nullopt};
             // Uses the pointer form, where the row above passes the object itself. With no
             // revenue the value parameter is still sent, as empty text; a null pointer, in the
             // next row, sends nothing.
             Analytics::HandleImpressionSuccessEvent(&d);
         },
         {"app: ad_impression [ad_platform:text=\"ironSource\", ad_source:text=\"net\", ad_unit_name:text=\"banner\", "
          "ad_format:text=\"inst\", currency:text=\"USD\", value:text=\"\"]"}},
        {"absent impression", [] { Analytics::HandleImpressionSuccessEvent(nullptr); }, {}},
        {"init", [] { Analytics::Init(); }, {"game: initialize", "game: subscribeImpressions"}},
    };
    return rows;
}

} // namespace

// The whole catalogue, once without extras and once with two registered: the
// events marked {X} carry them, every other event stays as it is.
TEST_F(AnalyticsTest, EveryOperationMakesExactlyItsCallsToBothServices) {
    // The order matters: extras stay registered once added, so the pass without them has to come
    // first.
    const std::vector<std::pair<const char*, std::string>> passes = {
        {"no extras", ""},
        {"with extras", ", level_name:text=\"7\", best_score:text=\"99\""},
    };
    for (const auto& [pass, extras] : passes) {
        if (!extras.empty()) {
            // Registered in the order in which the expected text lists them, level_name before
            // best_score.
            Analytics::RegistParamAction("level_name", [] { return std::string("7"); });
            Analytics::RegistParamAction("best_score", [] { return std::string("99"); });
        }
        for (const auto& row : Catalogue()) {
            journal.clear();
            // Set again before each row, so that the row which stops a timer gets 1500 in both
            // passes.
            game->stopDurations = {1500};
            row.send();
            EXPECT_EQ(journal, WithExtras(row.calls, extras)) << pass << ": " << row.label;
        }
    }
}

// The journal text can't tell which overload of the service was used, so this looks at the
// recorded form instead.
TEST_F(AnalyticsTest, EachEventUsesTheServicesCallOfItsShape) {
    using Form = Sdk::RecordingAppAnalytics::Form;
    Analytics::Event_Start("level", 1);
    // Gives two of the four forms: the List for level_end and, because the stage is 1, a
    // NoParameters for tutorial_complete.
    Analytics::Event_Complete("level", 1, 0, 1.f);
    Analytics::LogFirebase("visit_shop");
    std::vector<Form> forms;
    for (const auto& e : app->events()) forms.push_back(e.form);
    EXPECT_THAT(forms, ElementsAre(Form::OneInteger, Form::List, Form::NoParameters, Form::NoParameters));
}

// Three sends show the two rules. Between the first and the second, level_name is registered again
// and bestScore changes, so "f" and "10" become "h" and "25" while level_name stays ahead of
// best_score.
TEST_F(AnalyticsTest, ExtrasKeepTheirFirstRegistrationOrderAndAreReadAtSendTime) {
    int bestScore = 10;
    Analytics::RegistParamAction("level_name", [] { return std::string("f"); });
    // Captured by reference so that the later change is seen. The extra may be called only while
    // this test body runs.
    Analytics::RegistParamAction("best_score", [&bestScore] { return std::to_string(bestScore); });
    Analytics::EVENT_AdReward(Action::prompt, "levelend", true);
    Analytics::RegistParamAction("level_name", [] { return std::string("h"); }); // replaced, keeps its place
    bestScore = 25;
    Analytics::EVENT_AdReward(Action::prompt, "levelend", true);
    // An extra with no function is not skipped: its name goes out with a null value, in its place
    // after the others.
    Analytics::RegistParamAction("empty", nullptr);
    Analytics::EVENT_AdInterstitial(Action::start, "levelend");

    auto events = app->events();
    // Has to hold before the three events are indexed below.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].Describe(),
              "app: ad_rewarded [placement:text=\"levelend\", action:text=\"prompt\", is_first:int=1, "
              "level_name:text=\"f\", best_score:text=\"10\"]");
    EXPECT_EQ(events[1].Describe(),
              "app: ad_rewarded [placement:text=\"levelend\", action:text=\"prompt\", is_first:int=1, "
              "level_name:text=\"h\", best_score:text=\"25\"]");
    EXPECT_EQ(events[2].Describe(), "app: ad_interstitial [placement:text=\"levelend\", action:text=\"start\", "
                                    "level_name:text=\"h\", best_score:text=\"25\", empty:text=null]");
}

TEST_F(AnalyticsTest, AThrowingExtraStopsTheEventAndReachesTheCaller) {
    // This one succeeds before the next throws, so the test also shows that a half-built event is
    // not sent.
    Analytics::RegistParamAction("level_name", [] { return std::string("1"); });
    Analytics::RegistParamAction("best_score", []() -> std::string { throw std::runtime_error("no profile"); });
    // The exception has to pass through to the caller; swallowing it would hide a broken extra.
    EXPECT_THROW(Analytics::EVENT_AdReward(Action::start, "levelend", false), std::runtime_error);
    EXPECT_TRUE(app->events().empty());
    Analytics::Event_Start("level", 2); // events without extras are untouched
    EXPECT_EQ(app->events().size(), 1u);
}

// Registering while the extras are being read changes the collection under the reader. Sending
// must cope with that, and an addition made during a send counts from the following event.
TEST_F(AnalyticsTest, AnExtraThatRegistersAnotherDoesNotUpsetTheEventBeingSent) {
    Analytics::RegistParamAction("level_name", [] {
        Analytics::RegistParamAction("late", [] { return std::string("x"); });
        return std::string("1");
    });
    Analytics::EVENT_AdInterstitial(Action::start, "levelend");
    Analytics::EVENT_AdInterstitial(Action::shown, "levelend");
    auto events = app->events();
    ASSERT_EQ(events.size(), 2u);
    // Placement, action and level_name make three; "late" was registered during this very send and
    // is not among them.
    EXPECT_EQ(events[0].parameters.size(), 3u);
    // The second send registers "late" again, which replaces the function but keeps its place at
    // the end.
    EXPECT_EQ(events[1].parameters.back().name, "late");
}

// Besides the mapped codes, the table holds near neighbours such as 511, 521 and 1024, along with
// 0 and -1, so a mapping written as a range instead of single codes would fail.
TEST_F(AnalyticsTest, AdNetworkErrorCodesMapToNoAdReasons) {
    using R = Sdk::NoAdReason;
    const std::vector<std::pair<int, R>> table = {
        {508, R::InternalError},    {509, R::NoFill},           {510, R::InternalError},   {520, R::Offline},
        {524, R::UnableToPrecache}, {526, R::UnableToPrecache}, {1022, R::InvalidRequest}, {1023, R::InvalidRequest},
        {1036, R::InvalidRequest},  {1037, R::InvalidRequest},  {511, R::Unknown},         {521, R::Unknown},
        {1024, R::Unknown},         {-1, R::Unknown},           {0, R::Unknown},
    };
    for (const auto& [code, reason] : table) {
        game->Clear();
        // The banner path is used because it turns a code into a report in one call, with no show
        // needed in between.
        Analytics::HandleBannerFailedToLoad(code);
        // Reading the first call below needs one to exist, and since the recorder was cleared it
        // can only belong to this code.
        ASSERT_EQ(game->calls().size(), 1u);
        EXPECT_EQ(game->calls()[0].noAdReason, reason) << code;
    }
}

// Pins the points where the notation changes: 0.0001 is plain but 0.00001 becomes 1E-05, and 1e14
// is written out while 1e15 becomes 1E+15. The exponent has a sign and at least two digits. The
// sum 0.1 + 0.2 keeps its 17 digits, so the text reads back as the same double.
TEST(AnalyticsNumberText, RevenueIsWrittenAsThePlatformsDefaultNumberText) {
    const std::vector<std::pair<double, const char*>> table = {
        {0.0125, "0.0125"},
        {1.0, "1"},
        {0.0, "0"},
        {-2.5, "-2.5"},
        {123.456, "123.456"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1.5e-7, "1.5E-07"},
        {1e14, "100000000000000"},
        {1e15, "1E+15"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.5e20, "1.5E+20"},
    };
    for (const auto& [value, text] : table) EXPECT_EQ(Core::DefaultNumberText(value), text) << value;
}

namespace {
/// "name=value" for every described member, in declaration order.
template <class E>
std::string Members() {
    std::string out;
    // Walks the enumerators described to Boost at compile time, so a member added to the
    // description shows up without a change here. ItemType, for example, gives "buy=0 reward=1".
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&out](auto d) {
        // The separator is added only when something is already in the text, so there is no
        // leading space.
        out += (out.empty() ? "" : " ") + Core::ToString(d.value) + "=" + std::to_string(static_cast<int>(d.value));
    });
    return out;
}
} // namespace

// These texts are what the services receive; a renamed member would silently
// start a new event or parameter there.
TEST(AnalyticsVocabulary, MembersGoOutUnderTheirOwnNames) {
    // Compares names, numbers and order in one text, so adding, renaming or moving a member fails
    // here and makes the change a deliberate one.
    EXPECT_EQ(
        Members<Analytics::FB_PARAM>(),
        "NONE=0 level_name=1 success=2 timespent=3 Virtual_currency_name=4 value=5 item_name=6 is_first=7 placement=8 "
        "action=9 ad_format=10 ad_platform=11 ad_source=12 ad_unit_name=13 currency=14 skill_name=15 skill_level=16 "
        "best_score=17");
    EXPECT_EQ(Members<Analytics::FB_EVENT>(),
              "NONE=0 level_end=1 level_start=2 tutorial_complete=3 spend_virtual_currency=4 earn_virtual_currency=5 "
              "ad_rewarded=6 ad_interstitial=7 visit_shop=8 ad_impression=9 skill_upgrade=10");
    EXPECT_EQ(Members<Analytics::Ad_Action>(), "none=0 prompt=1 start=2 shown=3 dismissed=4 close=5 rewarded=6");
    EXPECT_EQ(Members<AnalyticsString::AD_Placement>(),
              "none=0 flag=1 shopcoin=2 shopopen_cool_=3 levelend=4 unlock_cool_=5 treasurebox=6 colorchange=7");
    EXPECT_EQ(Members<AnalyticsString::ItemType>(), "buy=0 reward=1");
    EXPECT_EQ(Members<AnalyticsString::ItemID>(),
              "LevelEnd=0 LevelendAd3x=1 Shop=2 LevelendPlay=3 RandomUnlock=4 TreasureShop=5");
    EXPECT_EQ(Members<AnalyticsString::FB_Placement>(),
              "flag=0 shopcoin=1 shopopen_cool_=2 levelend=3 unlock_cool_=4 levelend_ad3x=5 skinshop=6 levelend_play=7 "
              "skinshop_cute=8 random_unlock=9");
    // A value outside the enum has no name and comes out as its number.
    EXPECT_EQ(Core::ToString(static_cast<Action>(42)), "42");
    // The game's enum and the SDK's constant name the same event in two places; this keeps them
    // equal.
    EXPECT_EQ(Core::ToString(Analytics::FB_EVENT::ad_impression), Sdk::AppAnalytics::EventAdImpression);
    EXPECT_STREQ(AnalyticsString::COIN, "coin");
    EXPECT_STREQ(Analytics::PROGRESSION_EVENT, "level");
}

// What the game sends must pass the rules of the services themselves.
// Every event the game sends passes the services' documented limits, except the
// two banner reports, whose placement the game leaves empty while the
// game-analytics service requires one: those two are the game's own breach.
TEST(AnalyticsWithLocalServices, TheGamesEventsAreAllAcceptedButTheEmptyBannerPlacements) {
    // Declared before the host, so the folder is removed only after the host is gone.
    Kestrune::Testing::TempDir dir;
    Engine::Paths::SetPersistentDataPath(dir.path());
    Engine::Log::SetMuted(true);
    Engine::Host host(Engine::HostConfig{});
    Analytics::ResetState();
    auto localApp = std::make_unique<Sdk::LocalAppAnalytics>();
    auto localGame = std::make_unique<Sdk::LocalGameAnalytics>();
    // Taken before ownership moves to the services, and used only until the reset at the end.
    auto* app = localApp.get();
    auto* game = localGame.get();
    Sdk::Services::SetAppAnalytics(std::move(localApp));
    Sdk::Services::SetGameAnalytics(std::move(localGame));

    Analytics::Init();
    // Registers under the enum's own names, so the extras too are put to the services' naming
    // rules.
    Analytics::RegistParamAction(Core::ToString(Analytics::FB_PARAM::level_name), [] { return std::string("3"); });
    Analytics::RegistParamAction(Core::ToString(Analytics::FB_PARAM::best_score), [] { return std::string("41"); });
    const std::string levelend = Core::ToString(AnalyticsString::AD_Placement::levelend);
    Analytics::Event_Start(Analytics::PROGRESSION_EVENT, 1);
    Analytics::EVENT_AdReward(Action::prompt, levelend, true);
    // Stage 1 makes the app service receive two events here, level_end and tutorial_complete.
    Analytics::Event_Complete(Analytics::PROGRESSION_EVENT, 1, 12, 30.5f);
    Analytics::Event_Fail(Analytics::PROGRESSION_EVENT, 2, 3);
    Analytics::Event_Upgrade("power", 2);
    Analytics::Event_GetCoin(AnalyticsString::COIN, 10, Core::ToString(AnalyticsString::ItemType::reward),
                             Core::ToString(AnalyticsString::ItemID::LevelendAd3x));
    Analytics::Event_UseCoin(AnalyticsString::COIN, 5, Core::ToString(AnalyticsString::ItemType::buy),
                             Core::ToString(AnalyticsString::ItemID::Shop));
    Analytics::HandleRewardedAdOpening(levelend);
    // Lets the host run between opening and closing, so the ad timer isn't stopped at the moment
    // it starts.
    host.Run(30);
    Analytics::HandleUserEarnedReward(levelend);
    Analytics::HandleRewardedAdClosed(levelend);
    // Stored, not sent; it supplies the reason for the failed show on the next line.
    Analytics::HandleRewardedAdFailedToLoad(509);
    Analytics::HandleRewardedAdFailedToShow(levelend);
    Analytics::EVENT_AdInterstitial(Action::start, levelend);
    Analytics::HandleInterstitialOpened(levelend);
    Analytics::HandleInterstitialLeftApplication(levelend);
    Analytics::HandleInterstitialFailedToLoad(520);
    Analytics::HandleInterstitialFailedToShow(levelend);
    Analytics::HandleBannerFailedToLoad(509);
    Analytics::HandleBannerOpened();
    Sdk::ImpressionData impression{"unityads", "rewarded_video", "Bidding", 0.0125};
    Analytics::HandleImpressionSuccessEvent(impression);
    Analytics::LogFirebase(Core::ToString(Analytics::FB_EVENT::visit_shop));

    // Reports each rejection with its own message, which tells more than a count that doesn't
    // match.
    for (const auto& r : app->rejections()) ADD_FAILURE() << r.message;
    ASSERT_EQ(game->rejections().size(), 2u);
    for (const auto& r : game->rejections())
        EXPECT_THAT(r.message, testing::HasSubstr("placement is required")) << r.message;
    // Start, reward, two from the completion, upgrade, get coin, use coin, interstitial,
    // impression and shop visit make ten.
    EXPECT_EQ(app->acceptedEvents(), 10u);
    // Three progression events, two resource events and six ad events: reward received, rewarded
    // show, rewarded failure, interstitial show, click and failure. Starting and stopping the
    // timer doesn't count, nor do the two rejected banner reports.
    EXPECT_EQ(game->acceptedEvents(), 11u);

    // There is no fixture here to clean up, so the global state and the log setting are put back
    // by hand, after the last use of the two service pointers.
    Analytics::ResetState();
    Sdk::Services::Reset();
    Engine::Log::SetMuted(false);
}
