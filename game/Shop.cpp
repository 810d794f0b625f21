/*
 * Builds the skin shop as a hidden overlay and then runs it from the state in User, Skins and
 * Coins. Build makes one cell per skin and wires the buttons; Open shows the root and calls
 * Refresh, which rewrites every cell, the unlock button and the coin displays from what is owned
 * at that moment. BuyRandom and Wear change that state, save it and call Refresh again, so the
 * cells hold no copy of ownership that could go stale. Update only animates a skin just unlocked.
 */
#include "game/Shop.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/platform/Random.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/core/Analytics.h"
#include "framework/core/AnalyticsString.h"
#include "framework/core/User.h"
#include "framework/ui/UiKit.h"
#include "game/CoinDisplay.h"
#include "game/Coins.h"
#include "game/GameAudio.h"
#include "game/GameManager.h"
#include "game/Palette.h"
#include "game/Skins.h"

#include <cmath>

namespace Kestrune::Game {

using namespace Engine;
using namespace UiKit;
using Core::Analytics;
using Core::User;

namespace {
constexpr int kColumns = 4;
const std::string kRandomUnlock = Core::ToString(Core::AnalyticsString::ItemID::RandomUnlock);
} // namespace

// The static calls find the shop through instance, which Awake sets; the parts they use are filled
// in here afterwards, so Build has to finish before Open.
Shop* Shop::Build() {
    GameObject* canvas = CreateGameObject("ShopCanvas");
    canvas->AddComponent<Canvas>()->sortingOrder = 30;
    auto* shop = canvas->AddComponent<Shop>();
    shop->root = FillNode("Shop", canvas);
    // The backdrop takes every press: nothing under the shop reacts while it is open.
    AddImage(shop->root, Palette::Dim, nullptr);
    // No listener is attached, so a press on the backdrop is taken and does not close the shop.
    shop->root->AddComponent<Button>()->pressedColor = Color::White();
    GameObject* card = Node("Card", shop->root, {0.5f, 0.5f}, {980.f, 1560.f}, {0.f, 20.f});
    AddImage(card, Palette::Card)->raycastTarget = false;
    AddText(Node("Title", card, {0.5f, 0.5f}, {900.f, 110.f}, {0.f, 715.f}), "BALL SKINS", 88, Palette::Text,
            TextAnchor::MiddleCenter, true);
    GameObject* balance = Node("Balance", card, {0.5f, 0.5f}, {300.f, 70.f}, {0.f, 630.f});
    GameObject* icon = Node("CoinIcon", balance, {0.f, 0.5f}, {54.f, 54.f}, {30.f, 0.f});
    AddImage(icon, Palette::Buff, GeneratedSprites::Circle)->raycastTarget = false;
    CoinDisplay::Attach(AddText(Node("Value", balance, {0.f, 0.5f}, {230.f, 70.f}, {185.f, 0.f}), "0", 52,
                                Palette::Buff, TextAnchor::MiddleLeft, true));

    Skins::RegisterArt();
    const auto& all = Skins::All();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const SkinDef& skin = all[i];
        const int col = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
        // Four columns 230 apart and rows 250 apart leave 20 between cells of 210 by 230; index 5
        // lands in column 1, row 1, at (-115, 220).
        const Vector2 at{-345.f + 230.f * static_cast<float>(col), 470.f - 250.f * static_cast<float>(row)};
        Cell cell;
        cell.skin = skin.id;
        // The last number continues after the unlock and close buttons, which take 0 and 1.
        cell.button = MakeButton(card, "Skin", "", {0.5f, 0.5f}, {210.f, 230.f}, at, Palette::CardEdge, 28,
                                 2 + static_cast<int>(i));
        GameObject* b = cell.button->gameObject();
        cell.worn = AddImage(FillNode("Worn", b), Palette::Good, GeneratedSprites::RoundedOutline);
        cell.worn->raycastTarget = false;
        // Under the ball: drawn first.
        if (skin.sparkle) {
            GameObject* glow = Node("Glow", b, {0.5f, 0.5f}, {190.f, 190.f}, {0.f, 22.f});
            AddImage(glow, skin.detail, GeneratedSprites::Glow)->raycastTarget = false;
        }
        if (skin.trail) {
            for (int t = 1; t <= 2; ++t) {
                // The two dots shrink and fade to the left: 90 wide at alpha 0.32, then 60 wide at
                // 0.14.
                GameObject* dot = Node("Trail", b, {0.5f, 0.5f}, {120.f - 30.f * t, 120.f - 30.f * t},
                                       {-30.f * static_cast<float>(t), 22.f + 8.f * static_cast<float>(t)});
                Color c = skin.base;
                c.a = 0.5f - 0.18f * static_cast<float>(t);
                AddImage(dot, c, GeneratedSprites::Circle)->raycastTarget = false;
            }
        }
        GameObject* ball = Node("Ball", b, {0.5f, 0.5f}, {120.f, 120.f}, {0.f, 22.f});
        cell.ball = AddImage(ball, skin.base, GeneratedSprites::Circle);
        cell.ball->raycastTarget = false;
        // A null name means a plain ball, so cell.pattern is not set for it.
        if (const char* pattern = Skins::PatternSprite(skin.pattern)) {
            cell.pattern = AddImage(FillNode("Pattern", ball), skin.detail, pattern);
            cell.pattern->raycastTarget = false;
        }
        // Added after the ball and its pattern so that it draws over them; Refresh hides it once
        // the skin is owned.
        cell.lock = Node("Lock", b, {0.5f, 0.5f}, {120.f, 120.f}, {0.f, 22.f});
        AddImage(cell.lock, Color(0.05f, 0.07f, 0.14f, 0.72f), GeneratedSprites::Circle)->raycastTarget = false;
        AddText(FillNode("Mark", cell.lock), "?", 64, Palette::TextDim, TextAnchor::MiddleCenter, true);
        cell.label = AddText(Node("Name", b, {0.5f, 0.f}, {200.f, 50.f}, {0.f, 36.f}), skin.name, 26, Palette::Text,
                             TextAnchor::MiddleCenter, true);
        // The listener keeps the id by value and the shop as a Ref, so a press after the shop is
        // gone finds null and does nothing.
        const int id = skin.id;
        Ref<Shop> self(shop);
        cell.button->onClick.AddListener([self, id] {
            if (Shop* s = self.get()) s->Wear(id);
        });
        shop->cells.push_back(cell);
    }

    shop->unlockButton =
        MakeButton(card, "UnlockButton", "", {0.5f, 0.5f}, {700.f, 130.f}, {0.f, -500.f}, Palette::ButtonGreen, 46, 0);
    shop->message = AddText(Node("Message", card, {0.5f, 0.5f}, {900.f, 60.f}, {0.f, -600.f}), "", 38, Palette::Warn);
    shop->closeButton = MakeButton(card, "CloseButton", "CLOSE", {0.5f, 0.5f}, {360.f, 110.f}, {0.f, -690.f},
                                   Palette::ButtonGrey, 46, 1);
    Ref<Shop> self(shop);
    shop->unlockButton->onClick.AddListener([self] {
        if (Shop* s = self.get()) s->BuyRandom();
    });
    shop->closeButton->onClick.AddListener([] { Shop::Close(); });
    shop->root->SetActive(false);
    return shop;
}

void Shop::Awake() { instance = this; }

void Shop::OnDestroy() {
    // Cleared only while it still points here, so a newer shop that has taken the place in its
    // Awake is kept.
    if (instance.get() == this) instance = nullptr;
}

// Does nothing when the shop is already open, so the message stays and the visit is logged once
// per opening.
void Shop::Open() {
    Shop* shop = instance.get();
    if (!shop || !shop->root || shop->root->activeSelf()) return;
    User::Init();
    shop->root->SetActive(true);
    shop->message->SetText("");
    // Without this a skin unlocked just before closing would go on wobbling at the next opening.
    shop->_fresh = -1;
    shop->Refresh();
    Analytics::LogFirebase(Core::ToString(Analytics::FB_EVENT::visit_shop));
}

void Shop::Close() {
    Shop* shop = instance.get();
    if (shop && shop->root) shop->root->SetActive(false);
}

bool Shop::IsOpen() {
    Shop* shop = instance.get();
    return shop && shop->root && shop->root->activeSelf();
}

// Returns true only when a skin was bought. An empty locked list is tested before the price, so a
// player who owns everything is not told to save up.
bool Shop::BuyRandom() {
    const int cost = Coins::RandomUnlockCost();
    _messageTime = 0.f;
    if (Skins::Locked().empty()) {
        message->SetText("You own every skin in the shop!");
        return false;
    }
    if (User::Coin() < cost) {
        message->SetText("Need " + FormatN0(cost - User::Coin()) + " more coins: play a game!");
        return false;
    }
    const auto roll = static_cast<unsigned>(Random::Range(0, 1 << 30));
    // The coins go first: when Spend refuses, no skin is unlocked and nothing is saved here.
    if (!Coins::Spend(cost, kRandomUnlock)) return false;
    const int id = Skins::UnlockRandom(roll);
    // The price and the skin in one write: a kill now keeps both or neither.
    User::Save();
    _fresh = id;
    _time = 0.f;
    message->SetText(std::string("NEW SKIN: ") + Skins::Get(id).name + "!");
    GameSounds::Play(Sfx::Unlock, 0.9f);
    Refresh();
    return true;
}

// A skin not owned changes only the message: with 10 pieces needed and 7 found it asks for 3 more.
bool Shop::Wear(int skin) {
    if (!Skins::Owned(skin)) {
        const SkinDef& def = Skins::Get(skin);
        if (def.pieces > 0)
            message->SetText("Find " + std::to_string(def.pieces - User::GetSkinCnt(skin)) +
                             " more pieces in the lit zones");
        else
            message->SetText("Locked: try RANDOM UNLOCK");
        return false;
    }
    User::SetSkin(skin);
    User::Save();
    message->SetText(std::string("Wearing ") + Skins::Get(skin).name);
    Refresh();
    return true;
}

void Shop::Refresh() {
    const int worn = Skins::Current();
    for (Cell& c : cells) {
        const SkinDef& skin = Skins::Get(c.skin);
        const bool owned = Skins::Owned(c.skin);
        c.worn->SetEnabled(c.skin == worn);
        c.lock->SetActive(!owned);
        if (owned) {
            c.label->SetText(skin.name);
            c.label->SetColor(Palette::Text);
        } else if (skin.pieces > 0) {
            c.label->SetText("PIECES " + std::to_string(User::GetSkinCnt(c.skin)) + "/" + std::to_string(skin.pieces));
            c.label->SetColor(User::IsSkinFound(c.skin) ? Palette::Buff : Palette::TextDim);
        } else {
            c.label->SetText("LOCKED");
            c.label->SetColor(Palette::TextDim);
        }
    }
    const bool all = Skins::Locked().empty();
    const int cost = Coins::RandomUnlockCost();
    if (auto* t = LabelOf(unlockButton)) t->SetText(all ? "ALL SKINS OWNED" : "RANDOM UNLOCK  " + FormatN0(cost));
    // Switched off once nothing is locked, which also takes it out of the keyboard's reach, as
    // KeyboardFocus skips buttons that are not interactable.
    unlockButton->SetInteractable(!all);
    CoinDisplay::RefreshAll();
}

void Shop::Update() {
    if (!root || !root->activeSelf()) return;
    _time += Time::unscaledDeltaTime();
    for (Cell& c : cells) {
        // For 1.5 seconds the new skin's cell swings between 0.88 and 1.12 of its size; every
        // other cell, and this one afterwards, is set back to 1.
        const float s = c.skin == _fresh && _time < 1.5f ? 1.f + 0.12f * std::sin(_time * 14.f) : 1.f;
        c.button->gameObject()->transform.localScale = Vector3{s, s, 1.f};
    }
}

} // namespace Kestrune::Game
