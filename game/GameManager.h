#pragma once
#include "engine/core/GameObject.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/HostContext.h"
#include "engine/sequence/Sequence.h"

namespace Kestrune::Engine {
class Text;
class Slider;
class Animator;
} // namespace Kestrune::Engine

namespace Kestrune::Game {

/// The controller of the game scene: the counters of the current game, the best
/// score, the HUD, the start and game-over panels and the flag that says whether
/// play runs. Everything else reaches it through `instance`.
class GameManager : public Engine::Behaviour {
public:
    static inline Engine::ContextValue<GameManager*> instance; ///< per host (see Engine::HostContext)

    int curBall = 20;
    int playball = 0;
    int point = 0;
    Engine::Text* balltxt = nullptr;
    Engine::Text* Pointtxt = nullptr;
    Engine::Text* besttxt = nullptr;
    /// HUD text that shows `playball`, the balls in play.
    Engine::Text* playtxt = nullptr;
    Engine::GameObject* startCanvas = nullptr;
    Engine::GameObject* startPanel = nullptr;
    bool isGameStart = false;
    int bestPoint = 0;
    Engine::GameObject* finalPanel = nullptr;
    Engine::GameObject* changePanel = nullptr;
    Engine::Animator* anim = nullptr;
    Engine::Slider* gaugeSlider = nullptr;
    bool isContinue = false;
    Engine::GameObject* continuePanel = nullptr;
    Engine::GameObject* retryPanel = nullptr;
    Engine::GameObject* loadingPanel = nullptr;
    bool isRewardClick = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void GameStart();
    void ClickToStart();
    void Retry();
    void PinChange();

    void ClickToContinue();
    void ClickToRetry();

private:
    Engine::Sequence NoThanksOn();
    Engine::Sequence C_PanelOff(float sec);
    Engine::Sequence R_PanelOff(float sec);
    bool CheckInterstitial();
    void ShowInappReveiw();
    void RefreshHud();
    // The service calls hung on set-up, GameStart and game over (profile, banner,
    // level reports, stage advance).
    void ServicesBeforeSetup();
    void ServicesAfterSetup();
    void ServicesAfterGameStart();
    void ServicesAfterGameOver();

    Engine::DateTime _startTime;
    bool _send = false;
    /// The best score before this game: beating it is a new best, shown live.
    int _bestAtStart = 0;
    Engine::DateTime _prvTime = Engine::DateTime::MinValue();
    static inline Engine::ContextValue<int, Engine::ContextScope::Environment> _adCounter;
};

/// "{0:n0}": an integer with the current locale's group separators and no decimals.
std::string FormatN0(int value);

} // namespace Kestrune::Game
