/*
 * Keeps coin texts in step with the balance: Awake lists each display per host and points the
 * user's refresh hook at RefreshAll, which walks that list until OnDestroy takes the display out.
 */
#include "game/CoinDisplay.h"

#include "engine/core/GameObject.h"
#include "engine/platform/HostContext.h"
#include "engine/ui/Text.h"
#include "framework/core/User.h"
#include "game/GameManager.h"

#include <algorithm>
#include <vector>

namespace Kestrune::Game {

using namespace Engine;
using Core::User;

namespace {
struct Displays {
    std::vector<CoinDisplay*> live;
};
constinit ContextLocal<Displays> gDisplays;
} // namespace

void CoinDisplay::Awake() {
    gDisplays.Get().live.push_back(this);
    User::RefreshCoinHud = [] { CoinDisplay::RefreshAll(); };
}

void CoinDisplay::OnEnable() { Refresh(); }

void CoinDisplay::OnDestroy() { std::erase(gDisplays.Get().live, this); }

void CoinDisplay::Refresh() {
    if (!text) return;
    // Clamped at zero: a balance of 120 with 50 held back shows 70, with 200 held back 0.
    const int coins = User::IsInitialize() ? std::max(User::Coin() - heldBack, 0) : 0;
    text->SetText(FormatN0(coins));
}

void CoinDisplay::RefreshAll() {
    for (CoinDisplay* d : gDisplays.Get().live) d->Refresh();
}

CoinDisplay* CoinDisplay::Attach(Text* text) {
    auto* d = text->gameObject()->AddComponent<CoinDisplay>();
    d->text = text;
    // A Refresh run before this point finds no text and returns, so the number is drawn here.
    d->Refresh();
    return d;
}

} // namespace Kestrune::Game
