#pragma once

namespace Kestrune::Engine {
class GameObject;
class Text;
class Slider;
class Button;
} // namespace Kestrune::Engine

namespace Kestrune::Game {

class GameManager;
class BallSpawner;

/// The canvases of the game scene and the controls the game binds.
struct GameUi {
    Engine::GameObject* hudCanvas = nullptr;
    Engine::Text* balls = nullptr;
    Engine::Text* inPlay = nullptr;
    Engine::Text* points = nullptr;
    Engine::Text* best = nullptr;
    Engine::Slider* gauge = nullptr;
    Engine::GameObject* changePanel = nullptr;
    Engine::Button* pauseButton = nullptr;
    Engine::GameObject* startCanvas = nullptr;
    Engine::Button* startPanelButton = nullptr; ///< the whole start panel: tap anywhere
    Engine::Button* startButton = nullptr;
    Engine::Button* retryButton = nullptr;
    Engine::Button* continueButton = nullptr;
    Engine::Button* declineButton = nullptr;
    Engine::Text* continueReason = nullptr;     ///< why continue is not available
    Engine::GameObject* newBest = nullptr;      ///< the "NEW BEST!" badge of the game-over panel
    Engine::GameObject* rewardBanner = nullptr; ///< "+9 BALLS" while play comes back
};

/// The HUD (balls in hand and in play, points, live best, power gauge, pause
/// button, layout-change banner) and the start canvas with this hierarchy, which
/// the controller reads by child index:
///   startCanvas / 0 start panel / 1 start control
///   startCanvas / 1 game-over panel / 1 score group / 1 score text
///                                    / 2 best group / 1 best text
///                                    / 3 retry panel
///                                    / 4 continue panel / 1 decline control
///                                    / 5 loading panel
/// The start panel itself is a control too, so a tap anywhere on it starts.
GameUi BuildGameUi();

/// Wires the controls to the controller and the launcher.
void BindGameUi(const GameUi& ui, GameManager* gm, BallSpawner* spawner);

} // namespace Kestrune::Game
