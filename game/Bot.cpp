#include "game/Bot.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "framework/core/User.h"
#include "game/Coins.h"
#include "game/GameManager.h"
#include "game/GameProgress.h"
#include "game/Shop.h"
#include "game/Skins.h"

namespace Kestrune::Game {

using namespace Engine;

void Bot::Awake() { gameObject()->DontDestroyOnLoad(); }

std::optional<Vector2> Bot::CenterOf(GameObject* o) const {
    if (!o || !o->activeInHierarchy()) return std::nullopt;
    auto* rt = o->GetComponent<RectTransform>();
    return rt ? rt->ScreenCenter() : std::nullopt;
}

std::optional<Vector2> Bot::GaugePoint() const {
    GameManager* gm = GameManager::instance;
    if (!gm || !gm->gaugeSlider) return std::nullopt;
    // The value runs along the handle's parent (the slider's own rect when the
    // handle has none), which may be inset from the gauge's ends.
    RectTransform* handle = gm->gaugeSlider->handleRect.get();
    GameObject* area =
        handle && handle->gameObject()->parent() ? handle->gameObject()->parent() : gm->gaugeSlider->gameObject();
    auto* rt = area->GetComponent<RectTransform>();
    auto corners = rt ? rt->GetScreenCorners() : std::nullopt;
    if (!corners) return std::nullopt;
    // Corners: bottom-left, top-left, top-right, bottom-right.
    Vector2 left = ((*corners)[0] + (*corners)[1]) * 0.5f;
    Vector2 right = ((*corners)[2] + (*corners)[3]) * 0.5f;
    return left + (right - left) * gauge;
}

std::optional<Vector2> Bot::HandlePoint() const {
    GameManager* gm = GameManager::instance;
    RectTransform* handle = gm && gm->gaugeSlider ? gm->gaugeSlider->handleRect.get() : nullptr;
    return handle ? handle->ScreenCenter() : std::nullopt;
}

void Bot::Tap(Vector2 screen) {
    Input::FeedDown(screen);
    _pendingRelease = true;
    _releaseAt = screen;
}

void Bot::TapToEndTheGame(GameObject* control, Vector2 at) {
    // The game counts as finished when the control has acted on the tap (the retry's
    // pacing check and its log line included), not when the finger goes down: a run
    // that stops at the Nth game must still see the Nth retry through.
    if (auto* button = control->GetComponent<Button>()) {
        Ref<Bot> self(this);
        button->onClick.AddListener([self] {
            if (Bot* bot = self.get()) ++bot->gamesFinished;
        });
    } else {
        ++gamesFinished;
    }
    Tap(at);
}

void Bot::Update() {
    // A press goes down in one frame and up in the next, like a finger.
    if (_pendingRelease) {
        Input::FeedUp(_releaseAt);
        _pendingRelease = false;
        return;
    }
    if (_cooldown > 0) {
        --_cooldown;
        return;
    }
    GameManager* gm = GameManager::instance;
    if (!gm || !gm->startCanvas) return;
    if (_scene != gm->GetInstanceID()) { // a new game scene (ids are never reused)
        _scene = gm->GetInstanceID();
        _step = Step::WaitStart;
        _holding = false;
        _dragTo.reset();
        _shopDone = !visitShop;
        _shopOpened = false;
        _buyTried = false;
        _tripleTried = !takeTriple;
    }
    switch (_step) {
    case Step::Shop:
        if (!ShopStep()) _step = Step::WaitStart;
        break;
    case Step::WaitStart: {
        if (!_shopDone) {
            _step = Step::Shop;
            break;
        }
        GameObject* panel = gm->startCanvas->GetChild(0);
        if (auto p = CenterOf(panel->childCount() > 1 ? panel->GetChild(1) : nullptr)) {
            Tap(*p);
            _step = Step::Playing;
            _cooldown = 2;
        }
        break;
    }
    case Step::Playing:
        if (!gm->isGameStart && gm->curBall <= 0 && gm->playball <= 0) {
            if (_holding) {
                Input::FeedUp(Input::pointerPosition());
                _holding = false;
            }
            reachedGameOver = true;
            _step = Step::GameOver;
            _cooldown = 10;
            break;
        }
        if (_dragTo) { // the frame after the press: drag the handle to the value
            Input::FeedMove(*_dragTo);
            _dragTo.reset();
        } else if (gm->isGameStart && gauge > 0.f && !_holding) {
            // As a finger does: a press on the handle keeps its place on it, so
            // press its centre and drag it (a press beside it would jump there,
            // but small values lie under the handle itself).
            auto handle = HandlePoint();
            auto target = GaugePoint();
            if (handle && target) {
                Input::FeedDown(*handle);
                _holding = true;
                _dragTo = target;
            }
        }
        break;
    case Step::GameOver: {
        if (stopAtGameOver) break;
        if (gm->isGameStart) { // play resumed after a continue
            _step = Step::Playing;
            break;
        }
        GameObject* finalPanel = gm->finalPanel;
        if (!finalPanel || !finalPanel->activeInHierarchy()) break;
        GameProgress* progress = GameProgress::instance.get();
        if (progress && progress->videoInFlight()) break;
        if (!_tripleTried && progress && progress->tripleButton) {
            Button* triple = progress->tripleButton;
            if (triple->gameObject()->activeInHierarchy() && triple->IsInteractable() && !gm->isRewardClick) {
                if (auto p = CenterOf(triple->gameObject())) {
                    _tripleTried = true;
                    Tap(*p);
                    _cooldown = 10;
                    break;
                }
            }
        }
        GameObject* retry = gm->retryPanel;
        GameObject* cont = gm->continuePanel;
        if (retry && retry->activeInHierarchy()) {
            if (auto p = CenterOf(retry->GetChild(0))) {
                TapToEndTheGame(retry->GetChild(0), *p);
                _step = Step::WaitNextGame;
            }
        } else if (cont && cont->activeInHierarchy()) {
            GameObject* decline = cont->GetChild(1);
            if (takeContinue && !gm->isRewardClick && !gm->isContinue) {
                if (auto p = CenterOf(cont->GetChild(0))) {
                    Tap(*p);
                    _cooldown = 30;
                }
            } else if (decline->activeInHierarchy() && (!takeContinue || (gm->isRewardClick && !gm->isContinue &&
                                                                          !gm->loadingPanel->activeInHierarchy()))) {
                // Declined by choice, or the video was refused and continue is inert.
                if (auto p = CenterOf(decline)) {
                    TapToEndTheGame(decline, *p);
                    _step = Step::WaitNextGame;
                }
            }
        }
        break;
    }
    case Step::WaitNextGame: break; // the reload makes a new controller
    }
}

bool Bot::ShopStep() {
    GameProgress* progress = GameProgress::instance.get();
    Shop* shop = Shop::instance.get();
    if (!progress || !shop) {
        _shopDone = true;
        return false;
    }
    _cooldown = 5; // a person looks before the next tap
    if (!Shop::IsOpen()) {
        if (_shopOpened) { // closed again: on to the game
            _shopDone = true;
            return false;
        }
        if (auto p = CenterOf(progress->startShop ? progress->startShop->gameObject() : nullptr)) {
            Tap(*p);
            _shopOpened = true;
            ++shopVisits;
        } else {
            _shopDone = true;
            return false;
        }
        return true;
    }
    if (!_buyTried) {
        _buyTried = true;
        if (Core::User::Coin() >= Coins::RandomUnlockCost() && !Skins::Locked().empty()) {
            if (auto p = CenterOf(shop->unlockButton->gameObject())) {
                Tap(*p);
                ++skinsBought;
                return true;
            }
        }
    }
    if (auto p = CenterOf(shop->closeButton->gameObject())) Tap(*p);
    return true;
}

} // namespace Kestrune::Game
