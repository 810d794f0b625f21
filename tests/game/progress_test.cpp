// What carries over from game to game: coins, the x3 video, the shop, the skins,
// the first session's hint.
#include "GameTestSupport.h"

#include "engine/platform/Files.h"
#include "engine/platform/Input.h"
#include "engine/platform/Resources.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/ads/AdManager.h"
#include "framework/core/User.h"
#include "framework/statics/DataBase.h"
#include "framework/statics/RemoteConfig.h"
#include "game/Coins.h"
#include "game/GameProgress.h"
#include "game/Juice.h"
#include "game/Shop.h"
#include "game/Skins.h"
#include "game/Tutorial.h"
#include "sdk/Services.h"
#include "sdk/ads/AdMediation.h"
#include "sdk/ads/RecordingAdMediation.h"
#include "sdk/analytics/RecordingAppAnalytics.h"

#include <set>

namespace Kestrune::Game::Testing {

using namespace Engine;
using Core::User;
using Code = Ads::AdManager::Code;

namespace {

/// A write of the profile that dies before its new content takes the old one's
/// place, as a kill in the middle of the save would leave it.
class DiesBeforeRename : public FileOps {
public:
    bool Rename(const std::string&, const std::string&) override { return false; }
    bool Exchange(const std::string&, const std::string&) override { return false; }
};

} // namespace

struct ProgressFixture : GameFixture {
    Sdk::RecordingAdMediation ads;
    Sdk::RecordingAppAnalytics* app = nullptr;

    void SetUp() override {
        Sdk::AdMediation::Install(&ads);
        auto appDouble = std::make_unique<Sdk::RecordingAppAnalytics>();
        app = appDouble.get();
        Sdk::Services::SetAppAnalytics(std::move(appDouble));
        User::ResetForTests();
        Statics::DataBase::ResetForTests();
        GameFixture::SetUp();
        Ads::AdManager::Init();
    }
    void TearDown() override {
        runtime.reset();
        Sdk::AdMediation::Install(nullptr);
        Sdk::Services::Reset();
        User::ResetForTests();
    }
    GameProgress& progress() { return *GameProgress::instance.get(); }
    void GameOverWith(int points) {
        gm().point = points;
        gm().curBall = 0;
        gm().playball = 0;
        Frames(1);
    }
    /// Values of the coin reports of that event ("earn_virtual_currency" or
    /// "spend_virtual_currency") under that placement.
    std::vector<std::int64_t> CoinReports(const std::string& event, const std::string& placement) const {
        std::vector<std::int64_t> out;
        for (auto& e : app->events()) {
            if (e.name != event) continue;
            std::string at;
            std::int64_t value = -1;
            for (auto& p : e.parameters) {
                if (p.name == "placement") at = std::get<std::string>(p.value);
                if (p.name == "value") value = std::get<std::int64_t>(p.value);
            }
            if (at == placement) out.push_back(value);
        }
        return out;
    }
    std::vector<std::string> RewardActions(const std::string& placement) const {
        std::vector<std::string> out;
        for (auto& e : app->events()) {
            if (e.name != "ad_rewarded") continue;
            std::string at, action;
            for (auto& p : e.parameters) {
                if (p.name == "placement") at = std::get<std::string>(p.value);
                if (p.name == "action") action = std::get<std::string>(p.value);
            }
            if (at == placement) out.push_back(action);
        }
        return out;
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (auto& e : app->events()) n += e.name == event ? 1 : 0;
        return n;
    }
    /// The profile as a new process would read it.
    void Restart() {
        User::ResetForTests();
        User::Init();
    }
    /// The continue's video, paid out.
    void TakeContinue() {
        ads.rewardedAvailable = true;
        gm().ClickToContinue();
        ads.FireRewarded("levelend");
        ads.rewardedVideoClosed.Raise();
        Frames(10);
    }
};

TEST_F(ProgressFixture, AGamePaysItsPointsAndTheNewBestBonusOnceAndTheProfileKeepsThem) {
    const CoinRule rule = Coins::Rule();
    ASSERT_EQ(rule.perPoint, 1) << "the shipped table";
    ASSERT_GT(rule.newBestBonus, 0);
    GameOverWith(37);
    Frames(120); // the game over lasts: it pays once
    const int first = 37 + rule.newBestBonus;
    EXPECT_EQ(User::Coin(), first);
    EXPECT_EQ(CoinReports("earn_virtual_currency", "LevelEnd"), std::vector<std::int64_t>{first});
    EXPECT_EQ(progress().gameCoins(), first);
    // On with a continue: the points after it pay at the next game over, without a
    // second bonus, and are saved although the stage does not move again.
    TakeContinue();
    ASSERT_TRUE(gm().isContinue);
    Frames(70);
    GameOverWith(50);
    EXPECT_EQ(User::Coin(), first + 13);
    EXPECT_EQ(CoinReports("earn_virtual_currency", "LevelEnd"), (std::vector<std::int64_t>{first, 13}));
    Restart();
    EXPECT_EQ(User::Coin(), first + 13);
    EXPECT_EQ(User::Stage(), 2);
}

TEST_F(ProgressFixture, AGameWithoutPointsPaysNothingAndOffersNoVideo) {
    GameOverWith(0);
    Frames(5);
    EXPECT_EQ(User::Coin(), 0);
    EXPECT_TRUE(CoinReports("earn_virtual_currency", "LevelEnd").empty());
    EXPECT_FALSE(progress().tripleButton->gameObject()->activeInHierarchy());
}

TEST_F(ProgressFixture, AKillDuringTheSaveLosesNoCoins) {
    // A first game, saved as usual.
    GameOverWith(10);
    Restart();
    const int saved = User::Coin();
    ASSERT_GT(saved, 0);
    // The next game over's save dies half way: the coins saved before are intact.
    Start(RunConfig{});
    DiesBeforeRename dying;
    User::SetFileOpsForTests(&dying);
    Log::SetMuted(true);
    GameOverWith(20);
    Log::SetMuted(false);
    User::SetFileOpsForTests(nullptr);
    Restart();
    EXPECT_EQ(User::Coin(), saved);
    // And a game over saves its coins in its own frame: a kill right after loses none.
    Start(RunConfig{});
    GameOverWith(5);
    Restart();
    EXPECT_EQ(User::Coin(), saved + 5);
}

struct TripleRow {
    const char* name;
    Code answer;
    bool pays;
};

class TripleAnswers : public ProgressFixture, public ::testing::WithParamInterface<TripleRow> {
public:
    /// Asks for the x3 video and has the mediation answer as the row says.
    void Answer(Code code) {
        ads.rewardedAvailable = code != Code::TIME_OUT;
        progress().ClickTriple();
        progress().ClickTriple(); // a second press while it runs asks nothing more
        switch (code) {
        case Code::REWARED:
            ads.FireRewarded("levelend_ad3x");
            ads.rewardedVideoClosed.Raise();
            Frames(10);
            break;
        case Code::SUCCESS: // skipped: closed without a reward
            ads.rewardedVideoClosed.Raise();
            Frames(10);
            break;
        case Code::LOAD_FAIL: ads.FireRewardedShowFailed(509); break;
        default: Frames(60 * 6); break; // nothing comes: the manager gives up after 5 s
        }
        ads.rewardedAvailable = false;
    }
};

TEST_P(TripleAnswers, OneAnswerPerRequestAndTheContinueStillWorks) {
    const TripleRow& row = GetParam();
    GameOverWith(40);
    const int base = User::Coin();
    ASSERT_TRUE(progress().tripleButton->gameObject()->activeInHierarchy());
    Answer(row.answer);
    EXPECT_FALSE(progress().videoInFlight());
    EXPECT_FALSE(gm().loadingPanel->activeSelf());
    const int extra = row.pays ? base * 2 : 0;
    EXPECT_EQ(User::Coin(), base + extra) << row.name;
    EXPECT_EQ(CoinReports("earn_virtual_currency", "LevelendAd3x"),
              row.pays ? std::vector<std::int64_t>{extra} : std::vector<std::int64_t>{})
        << row.name;
    EXPECT_EQ(RewardActions("levelend_ad3x"),
              (std::vector<std::string>{"prompt", "start", row.pays ? "rewarded" : "close"}))
        << row.name;
    // Nothing more from this control in this game, whatever the answer was.
    EXPECT_FALSE(progress().tripleButton->IsInteractable());
    progress().ClickTriple();
    EXPECT_EQ(RewardActions("levelend_ad3x").size(), 3u);
    if (row.pays) {
        Restart();
        EXPECT_EQ(User::Coin(), base + extra) << "saved at once";
    }

    // The continue is a request of its own, still on offer.
    TakeContinue();
    EXPECT_TRUE(gm().isContinue) << row.name;
    EXPECT_EQ(gm().curBall, 9);
    EXPECT_EQ(RewardActions("levelend"), (std::vector<std::string>{"prompt", "start", "rewarded"}));
    // After the continue, new points pay tripled when the video paid.
    Frames(70);
    GameOverWith(50);
    EXPECT_EQ(User::Coin(), base + extra + (row.pays ? 30 : 10)) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Table, TripleAnswers,
                         ::testing::Values(TripleRow{"reward", Code::REWARED, true},
                                           TripleRow{"skip", Code::SUCCESS, false},
                                           TripleRow{"fail", Code::LOAD_FAIL, false},
                                           TripleRow{"time_out", Code::TIME_OUT, false}),
                         [](const ::testing::TestParamInfo<TripleRow>& info) { return std::string(info.param.name); });

TEST_F(ProgressFixture, TheTripleWaitsWhileTheContinueVideoIsOnItsWay) {
    GameOverWith(20);
    gm().ClickToContinue(); // no video yet: it waits
    progress().ClickTriple();
    EXPECT_TRUE(RewardActions("levelend_ad3x") == std::vector<std::string>{"prompt"})
        << "one request at a time: the continue's is not replaced";
    Frames(60 * 6);
    EXPECT_EQ(RewardActions("levelend"), (std::vector<std::string>{"prompt", "start", "close"}));
    progress().ClickTriple(); // the continue's request is over: now it may ask
    EXPECT_EQ(RewardActions("levelend_ad3x"), (std::vector<std::string>{"prompt", "start"}));
}

TEST_F(ProgressFixture, TheShopUnlocksOnlyWithEnoughCoinsNeverTheSameSkinTwiceAndReportsTheSpend) {
    Shop::Open();
    EXPECT_EQ(Count("visit_shop"), 1);
    Shop& shop = *Shop::instance.get();
    const int cost = Coins::RandomUnlockCost();
    ASSERT_GT(cost, 0);
    User::SetCoin(cost - 1);
    EXPECT_FALSE(shop.BuyRandom());
    EXPECT_EQ(User::Coin(), cost - 1);
    EXPECT_EQ(Skins::Current(), 0);
    EXPECT_TRUE(CoinReports("spend_virtual_currency", "RandomUnlock").empty());

    const std::size_t sold = Skins::Locked().size();
    ASSERT_GE(Skins::All().size(), 12u);
    User::SetCoin(static_cast<int>(sold) * cost + 7);
    std::set<int> got;
    for (std::size_t i = 0; i < sold; ++i) {
        ASSERT_TRUE(shop.BuyRandom());
        const int skin = Skins::Current();
        EXPECT_TRUE(got.insert(skin).second) << "skin " << skin << " came twice";
        EXPECT_TRUE(User::IsSkinUnlocked(skin));
    }
    EXPECT_FALSE(shop.BuyRandom()) << "every sold skin is owned";
    EXPECT_EQ(User::Coin(), 7);
    EXPECT_EQ(CoinReports("spend_virtual_currency", "RandomUnlock"),
              std::vector<std::int64_t>(sold, static_cast<std::int64_t>(cost)));
    Restart();
    EXPECT_EQ(User::Coin(), 7) << "each buy was saved";
    EXPECT_EQ(static_cast<std::size_t>(std::count_if(Skins::All().begin(), Skins::All().end(),
                                                     [](const SkinDef& s) { return Skins::Owned(s.id); })),
              sold + 1);
}

TEST_F(ProgressFixture, TheShopOpensFromTheStartCardByTouchAndClosesByKeys) {
    Tap(progress().startShop->gameObject());
    ASSERT_TRUE(Shop::IsOpen());
    EXPECT_FALSE(gm().isGameStart) << "the tap opened the shop, it did not start the game";
    // Opened by touch, the ring is hidden: the first Tab shows it on the random unlock,
    // the second moves it to CLOSE, and Space presses that.
    User::SetCoin(0);
    for (KeyCode key : {KeyCode::Tab, KeyCode::Tab, KeyCode::Space}) {
        Input::FeedKey(key, true);
        Frames(1);
        Input::FeedKey(key, false);
        Frames(1);
    }
    EXPECT_FALSE(Shop::IsOpen());
    EXPECT_FALSE(gm().isGameStart);
}

TEST_F(ProgressFixture, EveryBallWearsTheChosenSkinBurstBallsToo) {
    User::SetSkinUnlocked(11); // a skin with a trail
    User::SetSkin(11);
    gm().ClickToStart();
    ASSERT_TRUE(RunUntil([this] { return gm().curBall < 20; })); // one launched
    BallSpawner::instance->CreateBall(3, Vector2{0.f, 2.f});     // and a burst of three
    Frames(20);
    int balls = 0;
    for (BallBasic* ball : FindObjectsOfType<BallBasic>()) {
        ++balls;
        EXPECT_EQ(ball->gameObject()->GetComponent<SpriteRenderer>()->color(), Skins::Get(11).base);
        EXPECT_NE(ball->gameObject()->GetComponent<SkinFx>(), nullptr);
    }
    EXPECT_GE(balls, 4);
    // A skin that is not owned is not worn.
    User::SetSkin(13);
    EXPECT_EQ(Skins::Current(), 0);
}

TEST_F(ProgressFixture, PiecesMarkTheSkinFoundAtTheFirstAndUnlockItAtTheLast) {
    const SkinDef& first = Skins::Get(Skins::AddPiece());
    ASSERT_GT(first.pieces, 1);
    EXPECT_TRUE(User::IsSkinFound(first.id));
    EXPECT_FALSE(User::IsSkinUnlocked(first.id));
    for (int i = 1; i < first.pieces; ++i) EXPECT_EQ(Skins::AddPiece(), first.id);
    EXPECT_TRUE(User::IsSkinUnlocked(first.id));
    EXPECT_NE(Skins::AddPiece(), first.id) << "a complete skin takes no more pieces";
    // The pieces a game gives depend on the game only.
    int given = 0;
    for (int take = 1; take <= 100; ++take) given += Juice::GivesPiece(3, take) ? 1 : 0;
    EXPECT_GT(given, 5);
    EXPECT_LT(given, 40);
}

TEST_F(ProgressFixture, TheFirstSessionHintEndsWhenTheGaugeWasHeldAndABallScoredAndComesOncePerProfile) {
    auto* tutorial = FindObjectsOfType<Tutorial>().empty() ? nullptr : FindObjectsOfType<Tutorial>().front();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_TRUE(tutorial->active());
    gm().ClickToStart();
    Frames(2);
    EXPECT_TRUE(tutorial->hand->activeInHierarchy());
    // Scored without holding: the hint goes on.
    gm().point = 1;
    Frames(2);
    EXPECT_FALSE(tutorial->done());
    // Held: the hand goes, the cup and the zone are pointed out, and with the score it ends.
    auto handle = gm().gaugeSlider->handleRect->ScreenCenter();
    ASSERT_TRUE(handle);
    Input::FeedDown(*handle);
    Frames(1);
    Input::FeedMove(*handle + Vector2{120.f, 0.f});
    Frames(static_cast<int>(Tutorial::kHoldSeconds * 60) + 3);
    Input::FeedUp(*handle);
    Frames(1);
    EXPECT_TRUE(tutorial->held());
    EXPECT_TRUE(tutorial->done());
    EXPECT_FALSE(tutorial->hand->activeInHierarchy());
    GameOverWith(3);
    EXPECT_EQ(Count("tutorial_complete"), 1);
    // The next game is stage 2: no hint, and no second report.
    Start(RunConfig{});
    Frames(2);
    EXPECT_TRUE(FindObjectsOfType<Tutorial>().empty());
    GameOverWith(3);
    EXPECT_EQ(Count("tutorial_complete"), 1);
}

TEST_F(ProgressFixture, ThePackagedConfigurationShowsNoInterstitialBeforeTheThirdGameIsOver) {
    auto table = Resources::LoadText("text/statics/RemoteConfig_1");
    ASSERT_TRUE(table);
    Statics::DataBase::Parse<Statics::RemoteConfig>(*table);
    std::vector<int> interstitialsAtRetry;
    for (int game = 1; game <= 3; ++game) {
        if (game > 1) Start(RunConfig{});
        GameOverWith(5);
        User::LastAdTime = DateTime::Now().AddSeconds(-3600); // the interval never refuses here
        int starts = 0;
        gm().ClickToRetry();
        for (auto& e : app->events())
            if (e.name == "ad_interstitial")
                for (auto& p : e.parameters)
                    if (p.name == "action" && std::get<std::string>(p.value) == "start") ++starts;
        interstitialsAtRetry.push_back(starts);
    }
    // Game 1 is below the start level, game 2's retry asks for the rating, game 3's may show one.
    EXPECT_EQ(interstitialsAtRetry, (std::vector<int>{0, 0, 1}));
}

TEST_F(ProgressFixture, NewBestShowsTheMomentTheOldOneIsPassedAndABurstShakesAndSettles) {
    Prefs::SetInt("BestPoint", 5);
    Start(RunConfig{}); // a game that starts with a best of 5
    Juice& juice = *Juice::instance.get();
    gm().ClickToStart();
    gm().point = 5;
    Frames(2);
    EXPECT_FALSE(juice.toast->activeSelf()) << "equal is not better";
    gm().point = 6;
    Frames(1);
    ASSERT_TRUE(juice.toast->activeSelf());
    EXPECT_EQ(juice.toastText->text(), "NEW BEST!");
    Frames(120);
    EXPECT_FALSE(juice.toast->activeSelf());
    gm().point = 9;
    Frames(2);
    EXPECT_FALSE(juice.toast->activeSelf()) << "once a game";

    GameObject* camera = World::Current().FindByName("Main Camera");
    const Vector3 home = camera->transform.localPosition;
    Juice::ZoneTaken(Vector2{0.f, 0.f});
    Frames(3);
    EXPECT_NE(camera->transform.localPosition.x, home.x) << "a burst shakes the view";
    EXPECT_TRUE(juice.flash->gameObject()->activeSelf());
    Frames(30);
    EXPECT_EQ(camera->transform.localPosition.x, home.x) << "and it comes back where it was";
    EXPECT_EQ(camera->transform.localPosition.y, home.y);
    EXPECT_FALSE(juice.flash->gameObject()->activeSelf());
}

} // namespace Kestrune::Game::Testing
