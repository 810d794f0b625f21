/*
 * Gives feedback for scoring: floating texts, notes, a screen flash, a camera shake and a toast.
 * The static CupHit and ZoneTaken may be called without a Juice in the scene; they then still play
 * their sounds but keep no combo and start no effects. With one, they just set counters and timers
 * on the instance, and Update runs those down and draws the result each frame.
 */
#include "game/Juice.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/core/User.h"
#include "framework/ui/UiKit.h"
#include "game/Effects.h"
#include "game/GameAudio.h"
#include "game/GameManager.h"
#include "game/Palette.h"
#include "game/Skins.h"

#include <algorithm>
#include <cmath>

namespace Kestrune::Game {

using namespace Engine;
using namespace UiKit;
using Core::User;

// The flash and the toast start inactive and are shown on demand. Update tests both pointers, as
// they are filled in after the component is added.
Juice* Juice::Build() {
    GameObject* canvas = CreateGameObject("JuiceCanvas");
    canvas->AddComponent<Canvas>()->sortingOrder = 4;
    auto* juice = canvas->AddComponent<Juice>();
    juice->flash = AddImage(FillNode("Flash", canvas), Color(1.f, 1.f, 1.f, 0.f), nullptr);
    juice->flash->raycastTarget = false;
    juice->flash->gameObject()->SetActive(false);
    juice->toast = Node("Toast", canvas, {0.5f, 0.5f}, {640.f, 130.f}, {0.f, 520.f});
    AddImage(juice->toast, Palette::Buff)->raycastTarget = false;
    juice->toastText =
        AddText(FillNode("Label", juice->toast), "", 76, Palette::Background, TextAnchor::MiddleCenter, true);
    juice->toast->SetActive(false);
    return juice;
}

void Juice::Awake() { instance = this; }

// Clears the pointer only if it is still this object, so a successor that has already registered
// itself is kept.
void Juice::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void Juice::CupHit(Vector2 at) {
    Juice* j = instance.get();
    const double now = Time::timeAsDouble();
    int combo = 1;
    if (j) {
        // Each hit is measured against the one before, not the first, so a chain lasts as long as
        // no gap exceeds 0.8 s. Hits at 0, 0.7 and 1.4 s give combos 1, 2 and 3.
        j->_combo = now - j->_lastCup <= kComboWindow ? j->_combo + 1 : 1;
        j->_lastCup = now;
        combo = j->_combo;
    }
    if (TextManager::instance) {
        GameObject* text = TextManager::instance->FloatingText(at, "+1");
        // The text grows by 0.14 per step: combo 4 gives 1.42, combo 8 gives 1.98, and from 9 on
        // the cap of 2 holds.
        if (auto* pref = text ? text->GetComponent<TextPref>() : nullptr)
            pref->size = std::min(1.f + 0.14f * static_cast<float>(combo - 1), 2.f);
        if (combo >= 4)
            if (auto* r = text ? text->GetComponent<TextRenderer>() : nullptr) r->SetColor(Palette::Buff);
    }
    GameSounds::PlayAt(Sfx::Cup, combo - 1, 0.75f, at.x);
}

// Unsigned arithmetic wraps around by definition, which the mixing relies on. A signed type here
// would make the overflow undefined.
bool Juice::GivesPiece(int stage, int take) {
    // A small integer hash: spread, yet the same for the same game.
    unsigned h = static_cast<unsigned>(stage) * 2654435761u ^ static_cast<unsigned>(take) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h % kPieceOdds == 0;
}

void Juice::ZoneTaken(Vector2 at) {
    GameSounds::PlayAt(Sfx::Buff, 0, 0.8f, at.x);
    Juice* j = instance.get();
    if (!j) return;
    j->_shake = 0.22f;
    j->_flash = 0.22f;
    // Counted before the checks below, so each take has its own number, starting at 1, whether or
    // not it can give a piece.
    ++j->_takes;
    if (!User::IsInitialize() || !GivesPiece(User::Stage(), j->_takes)) return;
    const int skin = Skins::AddPiece();
    if (skin < 0) return;
    const SkinDef& def = Skins::Get(skin);
    // Asked after AddPiece, so the piece just added decides between the "UNLOCKED!" text and the
    // progress count.
    const bool done = Skins::Owned(skin);
    GameSounds::PlayAt(Sfx::Piece, 0, 0.9f, at.x);
    if (TextManager::instance) {
        const std::string what =
            done ? std::string(def.name) + " UNLOCKED!"
                 : "PIECE " + std::to_string(User::GetSkinCnt(skin)) + "/" + std::to_string(def.pieces);
        GameObject* text = TextManager::instance->FloatingText(at + Vector2{0.f, 0.6f}, what);
        if (auto* r = text ? text->GetComponent<TextRenderer>() : nullptr) r->SetColor(def.base);
    }
    if (done) j->Toast(std::string(def.name) + " SKIN!");
}

// Replaces a toast that is still showing and restarts its clock; a time of 0 or more means that
// one is running.
void Juice::Toast(const std::string& text) {
    if (!toast) return;
    toast->SetActive(true);
    toastText->SetText(text);
    _toastTime = 0.f;
}

void Juice::Update() {
    const float dt = Time::deltaTime();
    if (!_camera) {
        _camera = World::Current().FindByName("Main Camera");
        // The rest position is taken once, when the camera is first found, before any shake has
        // moved it.
        if (_camera) _cameraHome = _camera->transform.localPosition;
    }
    if (_camera) {
        if (_shake > 0.f) {
            _shake = std::max(_shake - dt, 0.f);
            // A quick shudder that dies away, on the frame clock so headless runs repeat.
            const float a = 0.09f * _shake / 0.22f;
            const float t = static_cast<float>(Time::frameCount());
            _camera->transform.localPosition =
                _cameraHome + Vector3{a * std::sin(t * 2.1f), a * std::cos(t * 2.9f), 0.f};
        } else if (_camera->transform.localPosition.x != _cameraHome.x ||
                   _camera->transform.localPosition.y != _cameraHome.y) {
            // Outside a shake, too, any x or y offset is undone here, so other code cannot move
            // this camera without also changing _cameraHome.
            _camera->transform.localPosition = _cameraHome;
        }
    }
    if (flash) {
        _flash = std::max(_flash - dt, 0.f);
        const bool on = _flash > 0.f;
        if (flash->gameObject()->activeSelf() != on) flash->gameObject()->SetActive(on);
        if (on) flash->SetColor(Color(1.f, 0.95f, 0.7f, 0.3f * _flash / 0.22f));
    }
    GameManager* gm = GameManager::instance;
    // Without an earlier best there is nothing to beat, so a first game shows no toast. _bestShown
    // is never reset, which limits this to once per Juice object.
    if (gm && gm->isGameStart && !_bestShown && gm->bestPoint > 0 && gm->point > gm->bestPoint) {
        _bestShown = true;
        Toast("NEW BEST!");
        GameSounds::Play(Sfx::Stage, 0.8f);
    }
    if (_toastTime >= 0.f && toast) {
        // Unscaled time, so the toast also finishes while game time is slowed or stopped. It grows
        // from half to full size in 0.18 s, sways by up to 5 percent and goes after 1.6 s.
        _toastTime += Time::unscaledDeltaTime();
        const float in = std::min(_toastTime / 0.18f, 1.f);
        const float s = (0.5f + 0.5f * in) * (1.f + 0.05f * std::sin(_toastTime * 9.f));
        toast->transform.localScale = Vector3{s, s, 1.f};
        if (_toastTime > 1.6f) {
            toast->SetActive(false);
            _toastTime = -1.f;
        }
    }
}

} // namespace Kestrune::Game
