#pragma once
#include "engine/core/Component.h"

namespace Kestrune::Engine {
class Text;
}

namespace Kestrune::Game {

/// A text that shows the coin balance. Every live one is refreshed through
/// User::RefreshCoinHud, which the first one attaches, so a change of the balance
/// shows everywhere at once (the HUD, the start screen, the shop). It can hold
/// back a part of the balance while a count-up shows it arriving.
class CoinDisplay : public Engine::Behaviour {
public:
    Engine::Text* text = nullptr;
    /// Coins not shown yet (a count-up in progress elsewhere).
    int heldBack = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Refresh();

    /// Refreshes every live display (what RefreshCoinHud runs).
    static void RefreshAll();
    /// Makes `text` a coin display.
    static CoinDisplay* Attach(Engine::Text* text);
};

} // namespace Kestrune::Game
