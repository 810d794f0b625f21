#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/HostContext.h"

#include <cstdint>
#include <vector>

namespace Kestrune::Engine {
class Button;
class GameObject;
class Text;
} // namespace Kestrune::Engine

namespace Kestrune::Game {

class CoinDisplay;
struct GameUi;

/// What carries over from one game to the next, as the game scene shows it: the
/// coins a game pays (counted up on the game-over panel), the video that triples
/// them, the stage on the start screen and the HUD with its celebration when a game
/// over advanced it, and the ways into the shop.
class GameProgress : public Engine::Behaviour {
public:
    static inline Engine::ContextValue<Engine::Ref<GameProgress>> instance; ///< per host (see Engine::HostContext)

    Engine::Text* hudStage = nullptr;
    Engine::Text* startStage = nullptr;
    Engine::Text* overCoins = nullptr; ///< "+37", counted up
    CoinDisplay* overBalance = nullptr;
    Engine::Button* tripleButton = nullptr;
    Engine::Button* startShop = nullptr;
    Engine::Button* overShop = nullptr;
    Engine::GameObject* stageRibbon = nullptr;
    Engine::Text* stageRibbonText = nullptr;

    /// Adds the progress pieces to the scene's HUD, start and game-over panels.
    static GameProgress* Build(const GameUi& ui, Engine::GameObject* owner);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// Every frame of a game over, before the level-end report and the save. The
    /// first frame of each game over pays the points scored since the last one
    /// (tripled when the video was taken); a game over after a continue saves at
    /// once, the first one is saved with the stage.
    void GameOverFrame(int point, bool newBest);
    /// The "×3 COINS" control: one rewarded video per game, on its own placement.
    void ClickTriple();
    /// A rewarded video of this scene (continue or ×3) is being asked for: the
    /// ad manager answers one request at a time.
    bool videoInFlight() const { return _tripleInFlight; }
    bool tripled() const { return _tripled; }
    /// Coins this game has paid so far, extras of the video included.
    int gameCoins() const { return _gameCoins; }

private:
    void ShowTriple();
    void TripleAnswered(std::int32_t code);
    int _paidPoints = 0;
    bool _bonusPaid = false;
    int _basePaid = 0;
    int _gameCoins = 0;
    bool _overSeen = false;
    bool _firstOverDone = false;
    bool _tripleClicked = false;
    bool _tripleInFlight = false;
    bool _tripled = false;
    bool _promptSent = false;
    int _stageAtStart = 0;
    bool _celebrated = false;
    float _ribbonTime = -1.f;
    struct Confetto {
        Engine::GameObject* piece = nullptr;
        float vx = 0.f, vy = 0.f, spin = 0.f;
    };
    /// A burst of confetti from the stage ribbon.
    std::vector<Confetto> _confetti;
    float _shown = 0.f; ///< the counted-up coins of the game-over panel
    float _tick = 0.f;
};

} // namespace Kestrune::Game
