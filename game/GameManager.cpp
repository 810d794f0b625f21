#include "game/GameManager.h"

#include "engine/core/World.h"
#include "engine/fx/Animator.h"
#include "engine/loop/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/BuffManager.h"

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
    point = 0;
    curBall = 20;
    anim = changePanel->GetComponent<Animator>();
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
    if (Pointtxt) Pointtxt->SetText(FormatN0(point));
    if (besttxt) besttxt->SetText(FormatN0(bestPoint));
}

void GameManager::ClickToStart() {
    isGameStart = true;
    gaugeSlider->SetInteractable(true);
    startPanel->GetChild(1)->SetActive(false);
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
    bestPoint = Prefs::GetInt("BestPoint", 0);
    SetText(finalPanel->GetChild(1)->GetChild(1), FormatN0(point));
    SetText(finalPanel->GetChild(2)->GetChild(1), FormatN0(bestPoint));
    ServicesAfterGameOver();
}

Sequence GameManager::NoThanksOn() {
    co_await Wait::Seconds{2.f};
    continuePanel->GetChild(1)->SetActive(true);
}

void GameManager::PinChange() {
    BuffManager::instance->PinSetting();
    BuffManager::instance->BuffZoneOn();
    if (anim) anim->SetTrigger("isChange");
}

} // namespace Kestrune::Game
