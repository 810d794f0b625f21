/*
 * Ties the game to the profile, the analytics, the ads and the store review. Set-up, GameStart and
 * game over each call their Services method, and the two buttons of the game-over panel land in
 * ClickToContinue and ClickToRetry. Continue asks for a rewarded video and, once it pays, adds
 * balls and lets C_PanelOff bring play back in the same scene. Retry may show an interstitial or
 * ask for a review, then R_PanelOff reloads the scene. Neither the ad nor the review holds the
 * reload back.
 */
#include "engine/core/SceneManager.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "framework/ads/AdManager.h"
#include "framework/core/Analytics.h"
#include "framework/core/User.h"
#include "framework/statics/DataBase.h"
#include "framework/statics/RemoteConfig.h"
#include "framework/util/NumberText.h"
#include "game/GameFeedback.h"
#include "game/GameManager.h"
#include "game/GameProgress.h"
#include "sdk/Services.h"
#include "sdk/review/Review.h"

#include <limits>
#include <sstream>

namespace Kestrune::Game {

using namespace Engine;
using Ads::AdManager;
using Core::Analytics;
using Core::User;
using Util::NumberText::ParseInt32;

// Runs first in Start, because the later reports read User::Stage().
void GameManager::ServicesBeforeSetup() { User::Init(); }

void GameManager::ServicesAfterSetup() {
    AdManager::LoadBanner(AdManager::BannerPosiiton::BOTTOM);
    AdManager::ShowBanner();
}

void GameManager::ServicesAfterGameStart() {
    Analytics::Event_Start(Analytics::PROGRESSION_EVENT, User::Stage());
    // Handed over as functions, so a call reads the stage or the best score of that moment, not of
    // now.
    Analytics::RegistParamAction("level_name", [] { return std::to_string(User::Stage()); });
    Analytics::RegistParamAction("best_score", [] { return std::to_string(Prefs::GetInt("BestPoint", 0)); });
    _send = false;
    _startTime = DateTime::Now();
    Analytics::EVENT_AdReward(Analytics::Ad_Action::prompt, "levelend", !User::IsRewardShown());
}

// Reports and advances the stage once per GameStart: _send blocks the second game over after a
// continue. The play time counts from GameStart, so the wait on the start card is in it.
void GameManager::ServicesAfterGameOver() {
    if (_send) return;
    _send = true;
    float playTime = static_cast<float>(DateTime::Now().SecondsSince(_startTime));
    Analytics::Event_Complete(Analytics::PROGRESSION_EVENT, User::Stage(), point, playTime);
    // Saturated: a profile may hold any int, and the top stage stays the top one.
    const int stage = User::Stage();
    User::SetStage(stage < std::numeric_limits<int>::max() ? stage + 1 : stage);
    User::Save();
}

// isRewardClick is the lock on this button. A reward frees it in C_PanelOff; a refusal leaves it
// set, so continue cannot be asked for again in this game.
void GameManager::ClickToContinue() {
    if (isRewardClick) return;
    // The ad manager answers one rewarded request at a time: the ×3 video's comes first.
    if (GameProgress::instance && GameProgress::instance.get()->videoInFlight()) return;
    isRewardClick = true;
    loadingPanel->SetActive(true);
    AdManager::HideInterstitial();
    Analytics::EVENT_AdReward(Analytics::Ad_Action::start, "levelend", !User::IsRewardShown());
    Ref<GameManager> self(this);
    AdManager::ShowRewardedVideo(
        [self](AdManager::Code code) {
            GameManager* gm = self.get();
            if (!gm) return; // the scene went away while the video played
            gm->loadingPanel->SetActive(false);
            // Read before SetIsRewardShown(true) below, so the first rewarded video is still
            // reported as the first.
            bool isFirst = !User::IsRewardShown();
            if (code != AdManager::Code::REWARED) {
                Analytics::EVENT_AdReward(Analytics::Ad_Action::close, "levelend", isFirst);
                if (GameFeedback::instance)
                    GameFeedback::instance.get()->ContinueRefused(static_cast<std::int32_t>(code));
                return;
            }
            if (GameFeedback::instance) GameFeedback::instance.get()->ContinueRewarded();
            gm->isContinue = true;
            gm->curBall += 9;
            gm->StartSequence("C_PanelOff", gm->C_PanelOff(1.f));
            Analytics::EVENT_AdReward(Analytics::Ad_Action::rewarded, "levelend", isFirst);
            User::SetIsRewardShown(true);
        },
        "levelend", true, 5.f);
}

// Setting isGameStart here is also what makes GameFeedback and GameProgress ready for the next
// game over.
Sequence GameManager::C_PanelOff(float sec) {
    co_await Wait::Seconds{sec};
    continuePanel->SetActive(false);
    finalPanel->SetActive(false);
    isRewardClick = false;
    isGameStart = true;
}

void GameManager::ClickToRetry() {
    // Game over has already advanced the stage, so 3 is met after a game on stage 2. The review
    // request takes the place of the interstitial, and CheckInterstitial does not run.
    if (User::Stage() == 3) {
        ShowInappReveiw();
    } else if (CheckInterstitial()) {
        Analytics::EVENT_AdInterstitial(Analytics::Ad_Action::start, "levelend");
        AdManager::ShowInterstitial(
            [](bool isShow) {
                Analytics::EVENT_AdInterstitial(isShow ? Analytics::Ad_Action::shown : Analytics::Ad_Action::dismissed,
                                                "levelend");
            },
            "levelend", true, 5.f);
    }
    if (GameFeedback::instance) GameFeedback::instance.get()->RetryStarted();
    // The wait of 1 s outlasts the 0.8 given to the fade, so the scene reloads behind it.
    StartSequence(R_PanelOff(1.f));
}

Sequence GameManager::R_PanelOff(float sec) {
    co_await Wait::Seconds{sec};
    SceneManager::LoadScene(SceneManager::activeSceneBuildIndex());
}

namespace {

// A remote-configuration field; a missing record gives an empty text. Read as a
// number, anything that is not a decimal integer counts as 0.
std::string ConfigText(const std::string& key) {
    auto* record = Statics::DataBase::Get<Statics::RemoteConfig>(key);
    return record ? record->value : std::string();
}

std::string FormatSeconds(double seconds) {
    // The platform's default formatting of a double: shortest text that reads back.
    std::ostringstream out;
    // Keeps the decimal mark a point and leaves out digit groups whatever the global locale is:
    // 1234.5 stays 1234.5.
    out.imbue(std::locale::classic());
    out.precision(15);
    out << seconds;
    return out.str();
}

} // namespace

// Tests the stage, then the time since the last ad, then the show window, and stops at the first
// refusal. Passing the first two changes _prvTime or _adCounter, so ask once per intended show.
bool GameManager::CheckInterstitial() {
    int s = User::Stage();
    int startLevel = ParseInt32(ConfigText(Statics::RemoteConfig::INTERSTIAL_START_LEVEL)).value_or(0);
    if (s < startLevel) {
        Log::Info("CheckInterstitial - false : User.Stage " + std::to_string(s));
        return false;
    }
    int interval = ParseInt32(ConfigText(Statics::RemoteConfig::INTERSTIAL_INTERVAL)).value_or(0);
    double elapsed = DateTime::Now().SecondsSince(User::LastAdTime);
    if (elapsed < interval) {
        Log::Info("CheckInterstitial - false : interval " + FormatSeconds(elapsed) + " < " + std::to_string(interval));
        return false;
    }
    std::string window = ConfigText(Statics::RemoteConfig::INTERSTIAL_N_SEC_N_SHOW);
    auto split = window.find(';');
    int n = ParseInt32(window.substr(0, split)).value_or(0);
    // "60;2" gives n = 60 and m = 2. Without a second ';' the computed length is huge, and substr
    // stops at the end of the text.
    int m = split == std::string::npos
                ? 0
                : ParseInt32(window.substr(split + 1, window.find(';', split + 1) - split - 1)).value_or(0);
    DateTime now = DateTime::Now();
    if (now.SecondsSince(_prvTime) > n) {
        _prvTime = now;
        _adCounter = 0;
        return true;
    }
    // Inside a window the first m requests pass: with m = 2, counts 0 and 1 pass and 2 is refused.
    // The request that opened the window is not counted.
    int c = _adCounter;
    _adCounter = c + 1;
    if (c < m) return true;
    Log::Info("CheckInterstitial - false : N_SEC_N " + std::to_string(_adCounter) + " < " + std::to_string(m));
    return false;
}

void GameManager::ShowInappReveiw() {
    // The review manager is held by the pending request until it completes.
    Sdk::Review* manager = &Sdk::Services::Review();
    manager->RequestReviewInfo([manager](Sdk::ReviewErrorCode error, std::optional<Sdk::ReviewInfo> info) {
        // An error ends the request quietly; the retry goes on either way.
        if (error != Sdk::ReviewErrorCode::NoError || !info) return;
        manager->LaunchReviewFlow(*info, [](Sdk::ReviewErrorCode) {});
    });
}

} // namespace Kestrune::Game
