/*
 * Pays coins for a game, offers the video that multiplies them and celebrates a new stage. Build
 * adds the component to its owner and creates the controls; GameManager::Retry then calls
 * GameOverFrame, which pays and calls ShowTriple. A click on the offer goes through ClickTriple to
 * the ad manager and comes back in TripleAnswered. _gameCoins holds what this game has earned so
 * far, and Update counts the display up to it. Update also compares the profile's stage with
 * _stageAtStart to start the ribbon and the confetti.
 */
#include "game/GameProgress.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/ads/AdManager.h"
#include "framework/core/Analytics.h"
#include "framework/core/AnalyticsString.h"
#include "framework/core/User.h"
#include "framework/ui/UiKit.h"
#include "game/CoinDisplay.h"
#include "game/Coins.h"
#include "game/GameArt.h"
#include "game/GameAudio.h"
#include "game/GameManager.h"
#include "game/GameUi.h"
#include "game/Palette.h"
#include "game/Shop.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kestrune::Game {

using namespace Engine;
using namespace UiKit;
using Ads::AdManager;
using Core::Analytics;
using Core::AnalyticsString;
using Core::User;

namespace {

// The placement goes to the ad manager and the reports alike. The two item names keep coins earned
// by play apart from those a video added.
const std::string kTriplePlacement = Core::ToString(AnalyticsString::FB_Placement::levelend_ad3x);
const std::string kLevelEnd = Core::ToString(AnalyticsString::ItemID::LevelEnd);
const std::string kLevelEndAd3x = Core::ToString(AnalyticsString::ItemID::LevelendAd3x);

std::string StageText(int stage) { return "STAGE " + FormatN0(stage); }

// Why the video paid nothing, in the words that fit on its control.
const char* ShortRefusal(std::int32_t code) {
    // LOAD_FAIL and TIME_OUT share one text here, while GameFeedback::RefusalReason has room to
    // tell them apart.
    switch (static_cast<AdManager::Code>(code)) {
    case AdManager::Code::SUCCESS: return "SKIPPED";
    case AdManager::Code::FAIL: return "ADS OFF";
    case AdManager::Code::LOAD_FAIL:
    case AdManager::Code::TIME_OUT: return "NO VIDEO";
    default: return "NO REWARD";
    }
}

// A gold coin: a disc with a darker rim.
void CoinIcon(GameObject* parent, Vector2 anchor, Vector2 pos, float size) {
    GameObject* icon = Node("CoinIcon", parent, anchor, {size, size}, pos);
    AddImage(icon, Palette::Buff, GeneratedSprites::Circle)->raycastTarget = false;
    GameObject* rim = FillNode("Rim", icon);
    RectTransform::Of(rim)->Stretch(size * 0.14f);
    AddImage(rim, Color::Hex(0xE0A91A), GeneratedSprites::Ring)->raycastTarget = false;
}

// An icon and a number after it, left aligned from `pos`.
Text* CoinRow(GameObject* parent, const char* name, Vector2 pos, float width, int fontSize, Color color) {
    // The label takes what the icon leaves and ends at the row's right edge. With width 170 and
    // font size 32 the icon is 28.8 wide, the label starts at 44.8, is 125.2 wide and is centred
    // at 107.4. The returned Text is the number, for the caller to attach or to set.
    GameObject* row = Node(name, parent, {0.5f, 0.5f}, {width, fontSize * 1.3f}, pos);
    const float icon = fontSize * 0.9f;
    CoinIcon(row, {0.f, 0.5f}, {icon * 0.5f + 4.f, 0.f}, icon);
    GameObject* label = Node("Value", row, {0.f, 0.5f}, {width - icon - 16.f, fontSize * 1.3f},
                             {icon + 16.f + (width - icon - 16.f) * 0.5f, 0.f});
    return AddText(label, "0", fontSize, color, TextAnchor::MiddleLeft, true);
}

} // namespace

// Needs startCanvas with the start panel as child 0 and the game-over panel as child 1, each
// holding a "Card". GameManager::Start relies on the same two indices.
GameProgress* GameProgress::Build(const GameUi& ui, GameObject* owner) {
    auto* p = owner->AddComponent<GameProgress>();

    // The HUD: stage and balance in one pill at the top, clear of the corners.
    GameObject* pill = Node("ProgressPill", ui.hudCanvas, {0.5f, 1.f}, {380.f, 74.f}, {0.f, -52.f});
    AddImage(pill, Palette::Shadow)->raycastTarget = false;
    p->hudStage = AddText(Node("Stage", pill, {0.f, 0.5f}, {190.f, 70.f}, {100.f, 0.f}), "", 32, Palette::Buff,
                          TextAnchor::MiddleCenter, true);
    CoinDisplay::Attach(CoinRow(pill, "Coins", {95.f, 0.f}, 170.f, 32, Palette::Text));

    // The start card: the stage, the balance and the shop where the rules were.
    GameObject* startPanel = ui.startCanvas->GetChild(0);
    GameObject* startCard = startPanel->Find("Card");
    p->startStage = AddText(Node("Stage", startCard, {0.5f, 0.5f}, {860.f, 110.f}, {0.f, 190.f}), "", 84, Palette::Text,
                            TextAnchor::MiddleCenter, true);
    CoinDisplay::Attach(CoinRow(startCard, "Coins", {-10.f, 85.f}, 300.f, 56, Palette::Buff));
    p->startShop = MakeButton(startCard, "ShopButton", "SKINS SHOP", {0.5f, 0.5f}, {460.f, 120.f}, {0.f, -70.f},
                              Palette::Accent, 48, 1);

    // The game-over card: the game's coins beside the video that triples them, the
    // shop under the card, and the stage ribbon over it.
    GameObject* finalPanel = ui.startCanvas->GetChild(1);
    GameObject* card = finalPanel->Find("Card");
    GameObject* coinsRow = Node("GameCoins", card, {0.5f, 0.5f}, {860.f, 90.f}, {0.f, 60.f});
    // Not attached to CoinDisplay like the other rows: it shows this game's coins, which Update
    // writes, and not the balance.
    p->overCoins = CoinRow(coinsRow, "Earned", {-215.f, 0.f}, 330.f, 64, Palette::Buff);
    p->tripleButton = MakeButton(coinsRow, "TripleButton",
                                 "\xC3\x97"
                                 "3 COINS",
                                 {0.5f, 0.5f}, {400.f, 84.f}, {210.f, 0.f}, Palette::Button, 44, 2);
    p->tripleButton->disabledColor = Color(0.42f, 0.45f, 0.5f, 0.8f);
    GameObject* tripleObject = p->tripleButton->gameObject();
    // Makes room for the video icon, which covers 21 to 83 from the button's left edge. A label
    // filling the 400 wide button becomes 310 wide and moves 40 to the right, so it starts at 85.
    auto* label = RectTransform::Of(tripleObject->Find("Label"));
    label->sizeDelta = {-90.f, 0.f};
    label->anchoredPosition = {40.f, 0.f};
    AddImage(Node("VideoIcon", tripleObject, {0.f, 0.5f}, {62.f, 46.f}, {52.f, 0.f}), Palette::Text,
             GameArt::VideoIcon())
        ->raycastTarget = false;
    p->overShop = MakeButton(card, "ShopButton", "SKINS SHOP", {0.5f, 0.5f}, {420.f, 100.f}, {0.f, -700.f},
                             Palette::Accent, 42, 3);
    GameObject* balanceRow = Node("Balance", card, {0.5f, 0.5f}, {300.f, 60.f}, {330.f, -700.f});
    p->overBalance = CoinDisplay::Attach(CoinRow(balanceRow, "Coins", {0.f, 0.f}, 240.f, 40, Palette::Text));

    // Confetti behind the ribbon (made first, drawn first), thrown out when a stage is reached.
    const Color colors[] = {Palette::Accent, Palette::Good, Palette::Button, Palette::Text, Palette::Warn};
    for (int i = 0; i < 18; ++i) {
        GameObject* piece = Node("Confetto", card, {0.5f, 0.5f}, {18.f, 30.f}, {0.f, 665.f});
        AddImage(piece, colors[i % 5], nullptr)->raycastTarget = false;
        piece->SetActive(false);
        // Spreads the 18 pieces over a fan from 18 to 162 degrees, with speeds from 700 to 1740 so
        // that they do not fly as one arc. Piece 0 leaves at 18 degrees and speed 700, which is
        // about 666 across and 216 up.
        const float a = 3.14159265f * (0.1f + 0.8f * static_cast<float>(i) / 17.f);
        const float speed = 700.f + 260.f * static_cast<float>((i * 7) % 5);
        p->_confetti.push_back({piece, std::cos(a) * speed, std::sin(a) * speed, 200.f + 90.f * (i % 7)});
    }
    p->stageRibbon = Node("StageRibbon", card, {0.5f, 0.5f}, {760.f, 120.f}, {0.f, 665.f});
    AddImage(p->stageRibbon, Palette::Buff)->raycastTarget = false;
    p->stageRibbonText =
        AddText(FillNode("Label", p->stageRibbon), "", 64, Palette::Background, TextAnchor::MiddleCenter, true);
    p->stageRibbon->SetActive(false);
    // Both start hidden: ShowTriple brings up the button when there is something to multiply, and
    // Update the ribbon.
    tripleObject->SetActive(false);

    Ref<GameProgress> self(p);
    // Holds a Ref and not `p`, so a click after the component is gone does nothing.
    p->tripleButton->onClick.AddListener([self] {
        if (GameProgress* gp = self.get()) gp->ClickTriple();
    });
    for (Button* shop : {p->startShop, p->overShop}) shop->onClick.AddListener([] { Shop::Open(); });
    return p;
}

void GameProgress::Awake() { instance = this; }

// Clears `instance` only while it still points here, so another GameProgress that has taken the
// place since is kept.
void GameProgress::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void GameProgress::Start() {
    // The mark that Update measures the stage against; without a profile it is 1.
    _stageAtStart = User::IsInitialize() ? User::Stage() : 1;
    if (hudStage) hudStage->SetText(StageText(_stageAtStart));
    if (startStage) startStage->SetText(StageText(_stageAtStart));
    CoinDisplay::RefreshAll();
}

// Pays once per game over, until Update sees play run again and clears _overSeen. Only points not
// yet paid count: a game over at 120 pays for 120, and after a continue one at 200 pays for the
// other 80. The bonus for a new best is paid once a game, although newBest stays true at the
// second game over.
void GameProgress::GameOverFrame(int point, bool newBest) {
    if (_overSeen) return;
    _overSeen = true;
    const int fresh = std::max(point - _paidPoints, 0);
    _paidPoints = std::max(point, _paidPoints);
    const bool bonus = newBest && !_bonusPaid;
    _bonusPaid = _bonusPaid || bonus;
    const int base = Coins::ForGame(fresh, bonus);
    Coins::Pay(base, kLevelEnd);
    _basePaid += base;
    _gameCoins += base;
    // With a multiplier of 3, a base of 10 adds 20 more here, so the whole game stays at three
    // times its base pay.
    if (_tripled && base > 0) {
        // Taken earlier in this game: what came after the continue is tripled too.
        const long long extra = static_cast<long long>(base) * (Coins::Rule().videoMultiplier - 1);
        const int e = static_cast<int>(std::min<long long>(extra, std::numeric_limits<int>::max()));
        Coins::Pay(e, kLevelEndAd3x);
        _gameCoins += e;
    }
    // The first game over is saved with the stage advance, right after this; later
    // ones save here, or a kill before the next game over would lose these coins.
    if (_firstOverDone) User::Save();
    _firstOverDone = true;
    ShowTriple();
}

void GameProgress::ShowTriple() {
    if (!tripleButton) return;
    const bool offer = !_tripled && _basePaid > 0;
    // After a click the button stays up even without an offer, because its label then carries the
    // result. The prompt below is reported once a game.
    tripleButton->gameObject()->SetActive(offer || _tripleClicked);
    if (offer && !_promptSent) {
        _promptSent = true;
        Analytics::EVENT_AdReward(Analytics::Ad_Action::prompt, kTriplePlacement, !User::IsRewardShown());
    }
}

// A click counts once a game, whatever the answer. The continue's video is under way only when all
// three signs agree: isRewardClick alone also stays set after a refusal, when the loading panel is
// already hidden, and for a moment after a reward, when isContinue is true.
void GameProgress::ClickTriple() {
    GameManager* gm = GameManager::instance;
    // One request at a time: the continue's video may be on its way.
    if (_tripleClicked || _tripled || _basePaid <= 0 ||
        (gm && gm->isRewardClick && !gm->isContinue && gm->loadingPanel && gm->loadingPanel->activeSelf()))
        return;
    _tripleClicked = true;
    // Marks the time from the request to the answer; TripleAnswered clears it first, on a refusal
    // as well as on a reward.
    _tripleInFlight = true;
    if (gm && gm->loadingPanel) gm->loadingPanel->SetActive(true);
    AdManager::HideInterstitial();
    Analytics::EVENT_AdReward(Analytics::Ad_Action::start, kTriplePlacement, !User::IsRewardShown());
    Ref<GameProgress> self(this);
    AdManager::ShowRewardedVideo(
        [self](AdManager::Code code) {
            if (GameProgress* gp = self.get()) gp->TripleAnswered(static_cast<std::int32_t>(code));
        },
        kTriplePlacement, true, 5.f);
}

// The one place where the offer is settled. isFirst is read before the profile is marked, so the
// first rewarded video is still reported as the first.
void GameProgress::TripleAnswered(std::int32_t code) {
    _tripleInFlight = false;
    GameManager* gm = GameManager::instance;
    if (gm && gm->loadingPanel) gm->loadingPanel->SetActive(false);
    const bool isFirst = !User::IsRewardShown();
    if (code != static_cast<std::int32_t>(AdManager::Code::REWARED)) {
        Analytics::EVENT_AdReward(Analytics::Ad_Action::close, kTriplePlacement, isFirst);
        // _tripleClicked stays set, so the greyed button with its reason is shown again at a later
        // game over.
        tripleButton->SetInteractable(false);
        if (auto* t = LabelOf(tripleButton)) t->SetText(ShortRefusal(code));
        return;
    }
    // _tripled is still false here, so _gameCoins holds base pay only. With 30 coins and a
    // multiplier of 3 the video adds 60, which makes 90.
    const long long extra = static_cast<long long>(_gameCoins) * (Coins::Rule().videoMultiplier - 1);
    const int e = static_cast<int>(std::min<long long>(extra, std::numeric_limits<int>::max()));
    Coins::Pay(e, kLevelEndAd3x);
    _gameCoins += e;
    _tripled = true;
    Analytics::EVENT_AdReward(Analytics::Ad_Action::rewarded, kTriplePlacement, isFirst);
    User::SetIsRewardShown(true);
    // Saved at once, since the save of the game over has already happened and would miss these
    // coins.
    User::Save();
    GameSounds::Play(Sfx::Reward, 0.9f);
    tripleButton->SetInteractable(false);
    if (auto* t = LabelOf(tripleButton)) t->SetText("TRIPLED!");
}

void GameProgress::Update() {
    GameManager* gm = GameManager::instance;
    const float dt = Time::unscaledDeltaTime();
    if (gm && gm->isGameStart) {
        _overSeen = false; // play runs (again): the next game over is a new one
        if (stageRibbon && stageRibbon->activeSelf()) stageRibbon->SetActive(false);
    }
    // The count-up: fast enough to finish within a second and a half.
    if (overCoins) {
        const float target = static_cast<float>(_gameCoins);
        if (_shown < target) {
            // The rate follows the whole target, with at least 20 coins a second: 90 coins run at
            // 60 a second and take 1.5 s, 15 coins take 0.75 s. When a video raises 30 to 90, the
            // remaining 60 take 1 s.
            _shown = std::min(target, _shown + std::max(target / 1.5f, 20.f) * dt);
            _tick -= dt;
            if (_tick <= 0.f) { // a tick every 80 ms, not a buzz
                _tick = 0.08f;
                GameSounds::Play(Sfx::Coin, 0.35f);
            }
        }
        overCoins->SetText("+" + FormatN0(static_cast<int>(_shown)));
        if (overBalance) {
            // The coins are in the balance already, so the part not yet counted up is held back
            // from its display. With 90 earned and 30 shown it is 60, and it reaches 0 as the
            // count ends.
            overBalance->heldBack = _gameCoins - static_cast<int>(_shown);
            overBalance->Refresh();
        }
    }
    // The stage that this game over reached: a ribbon that pops in and beats.
    if (User::IsInitialize() && !_celebrated && User::Stage() > _stageAtStart && stageRibbon) {
        _celebrated = true;
        stageRibbon->SetActive(true);
        if (stageRibbonText) stageRibbonText->SetText(StageText(User::Stage()) + " REACHED!");
        if (hudStage) hudStage->SetText(StageText(User::Stage()));
        _ribbonTime = 0.f;
        GameSounds::Play(Sfx::Stage, 0.9f);
        for (Confetto& c : _confetti) {
            c.piece->SetActive(true);
            // Puts the pieces back at the ribbon's centre, where Build placed them, before they
            // are thrown.
            RectTransform::Of(c.piece)->anchoredPosition = {0.f, 665.f};
        }
    }
    for (Confetto& c : _confetti) {
        if (!c.piece->activeSelf()) continue;
        // Thrown up and out, then falling, on real time: 1.4 s and gone.
        auto* rt = RectTransform::Of(c.piece);
        // The pull changes the speed before the move, so this frame's step already includes it; vx
        // is left alone.
        c.vy -= 1800.f * dt;
        rt->anchoredPosition = rt->anchoredPosition + Vector2{c.vx, c.vy} * dt;
        c.piece->transform.localRotation += c.spin * dt;
        if (_ribbonTime > 1.4f) c.piece->SetActive(false);
    }
    if (_ribbonTime >= 0.f && stageRibbon && stageRibbon->activeSelf()) {
        _ribbonTime += dt;
        // Grows from 0.6 to full size in the first 0.25 s, being at 0.8 halfway, while the sine
        // adds a beat of 5 percent either way that goes on afterwards.
        const float pop = std::min(_ribbonTime / 0.25f, 1.f);
        const float s = (0.6f + 0.4f * pop) * (1.f + 0.05f * std::sin(_ribbonTime * 6.f));
        stageRibbon->transform.localScale = Vector3{s, s, 1.f};
    }
}

} // namespace Kestrune::Game
