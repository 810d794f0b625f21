/*
 * Turns game events into sound, text and small effects on the game-over screen. GameManager
 * reaches it through `instance` and reports a game over, the answer of the continue video and a
 * retry; Update does the rest by watching isGameStart. GameOverFrame acts once per game over
 * because _overShown holds until Update sees play running again.
 */
#include "game/GameFeedback.h"

#include "engine/core/GameObject.h"
#include "engine/loop/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/ads/AdManager.h"
#include "framework/ui/ScreenFade.h"
#include "game/GameAudio.h"
#include "game/GameManager.h"

#include <cmath>

namespace Kestrune::Game {

using namespace Engine;
using Code = Ads::AdManager::Code;

void GameFeedback::Awake() { instance = this; }

void GameFeedback::Start() { UiKit::ScreenFade::In(0.4f); }

// SUCCESS counts as a refusal here, since only REWARED pays. Codes outside the named cases get the
// default text.
const char* GameFeedback::RefusalReason(std::int32_t code) {
    switch (static_cast<Code>(code)) {
    case Code::SUCCESS: return "The video was skipped, so no balls this time.\nContinue works once per game.";
    case Code::FAIL: return "Videos are switched off.\nContinue works once per game.";
    case Code::LOAD_FAIL: return "No video could be shown.\nContinue works once per game.";
    case Code::TIME_OUT: return "No video came in time.\nContinue works once per game.";
    default: return "The video gave no reward.\nContinue works once per game.";
    }
}

void GameFeedback::GameOverFrame(bool newBest) {
    if (_overShown) return;
    _overShown = true;
    GameSounds::Play(Sfx::GameOver, 0.8f);
    if (ui.newBest) ui.newBest->SetActive(newBest);
    // Restarts the beat at sin(0) = 0, so the badge begins at its normal size.
    _badgeTime = 0.f;
}

void GameFeedback::ContinueRefused(std::int32_t code) {
    if (ui.continueButton) {
        // Stays off for the rest of the game: nothing in this class switches it back on.
        ui.continueButton->SetInteractable(false);
        // Its words and icon fade with it: it reads as switched off, not as pressed.
        for (GameObject* child : ui.continueButton->gameObject()->children()) {
            if (auto* t = child->GetComponent<Text>()) t->SetColor(Color(1.f, 1.f, 1.f, 0.45f));
            if (auto* i = child->GetComponent<Image>(); i && child->name == "VideoIcon")
                i->SetColor(Color(1.f, 1.f, 1.f, 0.35f));
        }
    }
    if (ui.continueReason) ui.continueReason->SetText(RefusalReason(code));
}

void GameFeedback::ContinueRewarded() {
    GameSounds::Play(Sfx::Reward, 0.9f);
    if (ui.rewardBanner) ui.rewardBanner->SetActive(true);
}

void GameFeedback::RetryStarted() { UiKit::ScreenFade::Out(0.8f, "NEXT GAME"); }

void GameFeedback::Update() {
    GameManager* gm = GameManager::instance;
    if (gm && gm->isGameStart) {
        // Play runs again (the start, or after a continue): the next game over is a new one.
        _overShown = false;
        // C_PanelOff sets isGameStart about a second after the reward, and that is how long the
        // banner stays.
        if (ui.rewardBanner && ui.rewardBanner->activeSelf()) ui.rewardBanner->SetActive(false);
    }
    if (ui.newBest && ui.newBest->activeInHierarchy()) {
        // The badge beats, on real time, so it still moves when the game is paused.
        _badgeTime += Time::unscaledDeltaTime();
        // The scale swings between 0.94 and 1.06, one beat taking 2 pi / 7, about 0.9 s.
        const float s = 1.f + 0.06f * std::sin(_badgeTime * 7.f);
        ui.newBest->transform.localScale = Vector3{s, s, 1.f};
    }
}

} // namespace Kestrune::Game
