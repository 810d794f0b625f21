/*
 * Runs a game from the start card to game over and keeps the HUD in step with its counters. Start
 * finds the panels and shows the start card, ClickToStart sets isGameStart, and Retry ends play,
 * stores the best score and tells GameFeedback and GameProgress. Both of those read isGameStart to
 * notice that play runs again after a continue. The ad, profile and report calls hang on the
 * Services methods.
 */
#include "game/GameManager.h"

#include "engine/core/World.h"
#include "engine/fx/Animator.h"
#include "engine/loop/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/BuffManager.h"
#include "game/GameAudio.h"
#include "game/GameFeedback.h"
#include "game/GameProgress.h"
#include "game/LayoutTransition.h"
#include "game/Palette.h"

#include <algorithm>

namespace Kestrune::Game {

using namespace Engine;

namespace {
void SetText(GameObject* object, const std::string& text) {
    if (auto* t = object ? object->GetComponent<Text>() : nullptr) t->SetText(text);
}
} // namespace

void GameManager::Awake() {
    Application::SetTargetFrameRate(60);
    instance = this;
}

void GameManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GameManager::Start() {
    ServicesBeforeSetup();
    bestPoint = Prefs::GetInt("BestPoint", 0);
    _bestAtStart = bestPoint;
    point = 0;
    curBall = 20;
    anim = changePanel->GetComponent<Animator>();
    // Panels are found by child index, so reordering the children of startCanvas or finalPanel
    // breaks this. finalPanel must be set before its own children are read.
    startPanel = startCanvas->GetChild(0);
    finalPanel = startCanvas->GetChild(1);
    retryPanel = finalPanel->GetChild(3);
    continuePanel = finalPanel->GetChild(4);
    loadingPanel = finalPanel->GetChild(5);
    GameStart();
    ServicesAfterSetup();
}

void GameManager::GameStart() {
    startCanvas->SetActive(true);
    startPanel->SetActive(true);
    startPanel->GetChild(1)->SetActive(true);
    ServicesAfterGameStart();
}

void GameManager::Update() { RefreshHud(); }

void GameManager::RefreshHud() {
    if (balltxt) balltxt->SetText(FormatN0(curBall));
    if (playtxt) playtxt->SetText(FormatN0(playball));
    if (Pointtxt) Pointtxt->SetText(FormatN0(point));
    // The best as it stands while play runs: a score above the stored best is the
    // best now, in gold, although the stored value changes only at game over.
    if (besttxt) {
        besttxt->SetText(FormatN0(std::max(bestPoint, point)));
        // Compared with _bestAtStart, not bestPoint: after a game over at 150 bestPoint is 150
        // too, and a continue would lose the gold.
        besttxt->SetColor(point > _bestAtStart ? Palette::Buff : Palette::Text);
    }
}

void GameManager::ClickToStart() {
    isGameStart = true;
    gaugeSlider->SetInteractable(true);
    startPanel->GetChild(1)->SetActive(false);
    // Hidden apart from the canvas, since Retry shows the canvas again for the game-over panel.
    startPanel->SetActive(false);
    startCanvas->SetActive(false);
}

void GameManager::Retry() {
    isGameStart = false;
    startCanvas->SetActive(true);
    finalPanel->SetActive(true);
    if (isContinue) {
        retryPanel->SetActive(true);
    } else {
        continuePanel->SetActive(true);
        StartSequence("NoThanksOn", NoThanksOn());
    }
    if (point > bestPoint) Prefs::SetInt("BestPoint", point);
    // Read back from the prefs, so a repeated call with the same score writes nothing.
    bestPoint = Prefs::GetInt("BestPoint", 0);
    SetText(finalPanel->GetChild(1)->GetChild(1), FormatN0(point));
    SetText(finalPanel->GetChild(2)->GetChild(1), FormatN0(bestPoint));
    const bool newBest = point > _bestAtStart && point > 0;
    if (GameFeedback::instance) GameFeedback::instance.get()->GameOverFrame(newBest);
    if (GameProgress::instance) GameProgress::instance.get()->GameOverFrame(point, newBest);
    // Runs after GameProgress has paid its coins, so the save in it covers them.
    ServicesAfterGameOver();
}

Sequence GameManager::NoThanksOn() {
    co_await Wait::Seconds{2.f};
    continuePanel->GetChild(1)->SetActive(true);
}

void GameManager::PinChange() {
    LayoutTransition::SendOut(BuffManager::instance->buffZones1);
    BuffManager::instance->PinSetting();
    BuffManager::instance->BuffZoneOn();
    LayoutTransition::BringIn(BuffManager::instance->buffZones1);
    GameSounds::Play(Sfx::Layout, 0.8f);
    if (anim) anim->SetTrigger("isChange");
}

} // namespace Kestrune::Game
