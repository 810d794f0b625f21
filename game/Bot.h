#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <optional>

namespace Kestrune::Game {

/// A player that plays by itself through the pointer, as a person would: it taps
/// the start control, holds the power gauge at `gauge` (0 to 1) while the game
/// runs, and at game over presses continue (or waits for the decline control and
/// presses it) the first time and retry after a continue. With `visitShop` it
/// first opens the shop from the start screen and buys a random skin when the
/// coins are enough; with `takeTriple` it takes the ×3 coins video at each game
/// over. It lives across scene loads and counts the games it finished.
class Bot : public Engine::Behaviour {
public:
    float gauge = 0.f;
    bool takeContinue = true;
    /// Games finished so far: a retry or a decline whose tap the control has acted on.
    int gamesFinished = 0;
    /// Stop acting at the first game over (no continue or retry flow).
    bool stopAtGameOver = false;
    bool reachedGameOver = false;
    bool visitShop = false;
    bool takeTriple = false;
    int shopVisits = 0;
    int skinsBought = 0;

    void Awake() override;
    void Update() override;

private:
    enum class Step { WaitStart, Shop, Playing, GameOver, WaitNextGame };
    /// One step in the shop; false once it is closed again.
    bool ShopStep();
    void Tap(Engine::Vector2 screen);
    /// Taps the retry or decline control; the game counts once the control acted.
    void TapToEndTheGame(Engine::GameObject* control, Engine::Vector2 at);
    std::optional<Engine::Vector2> CenterOf(Engine::GameObject* o) const;
    /// Where on the screen the gauge holds `gauge`, and where its handle is now.
    std::optional<Engine::Vector2> GaugePoint() const;
    std::optional<Engine::Vector2> HandlePoint() const;

    Step _step = Step::WaitStart;
    int _cooldown = 0;
    bool _holding = false;
    std::optional<Engine::Vector2> _dragTo;
    bool _pendingRelease = false;
    Engine::Vector2 _releaseAt{};
    int _scene = 0;
    bool _shopDone = false;
    bool _shopOpened = false;
    bool _buyTried = false;
    bool _tripleTried = false;
};

} // namespace Kestrune::Game
