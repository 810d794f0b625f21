/*
 * Launches balls on a timer, turns the gauge value into launch power and drops extra balls in
 * bursts. Each launch moves one ball from `curBall` to `playball`, and once neither count is above
 * zero the frame update calls `Retry`. Bursts run beside this as sequences, which look for free
 * room before placing each ball.
 */
#include "game/BallSpawner.h"

#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/platform/Input.h"
#include "engine/platform/Random.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Slider.h"
#include "game/GameAssets.h"
#include "game/GameAudio.h"
#include "game/GameManager.h"
#include "sdk/haptics/Haptics.h"

#include <cmath>

namespace Kestrune::Game {

using namespace Engine;

void BallSpawner::Awake() { instance = this; }

void BallSpawner::OnDestroy() {
    // Another spawner may have registered itself since, and its pointer must survive this one's
    // end.
    if (instance == this) instance = nullptr;
}

void BallSpawner::Start() {
    maxTime = 1.2f;
    ballPower = 8.7f;
    basicPower = 8.7f;
}

void BallSpawner::Update() {
    BallSpawn();
    Touch();
}

void BallSpawner::BallSpawn() {
    GameManager* gm = GameManager::instance;
    if (gm->curBall > 0 && gm->isGameStart) {
        waitTime += Time::deltaTime();
        if (waitTime > maxTime) {
            GameObject* ball = Instantiate(*ballPref, transform().position(), 0.f, gameObject());
            float r = Random::Range(0.03f, 0.09f);
            if (auto* body = ball->GetComponent<RigidBody2D>())
                body->AddForce(Vector2{0.f, 1.f} * (ballPower + r), ForceMode2D::Impulse);
            // Counted before the test below, so launching the last waiting ball (`curBall` 1 to 0)
            // does not read as an empty field.
            gm->playball += 1;
            gm->curBall -= 1;
            waitTime = 0.f;
            GameSounds::PlayAt(Sfx::Launch, 0, 0.45f, Field::Launcher.x);
        }
    }
    if (gm->curBall <= 0 && gm->playball <= 0) gm->Retry();
}

void BallSpawner::Touch() {
    if (Input::GetPointerDown() && UI::IsPointerOverUI()) isTouch = true;
    if (Input::GetPointerUp()) {
        isTouch = false;
        if (slider) slider->SetValue(0.f);
    }
}

void BallSpawner::PowerControl(float value) {
    p_value = value;
    // With a base of 8.7, a value of 0.5 gives 10.45 and 1 gives 12.2.
    ballPower = basicPower + value * 3.5f;
}

void BallSpawner::CreateBall(int index, Vector2 CrPos) {
    // The whole burst counts at once, though its balls come 0.05 s apart; otherwise the game could
    // end between them.
    GameManager::instance->playball += index;
    _pendingBurst += index > 0 ? index : 0;
    StartSequence(DelayBetweenSpawn(index, CrPos));
}

namespace {

bool Free(const Physics2D& physics, Vector2 p) {
    if (std::fabs(p.x) > Field::WallInner - Field::BallRadius) return false;
    // The extra 0.01 leaves a small gap to solid shapes; triggers do not block a place.
    for (Collider2D* c : physics.OverlapCircleAll(p, Field::BallRadius + 0.01f))
        if (!c->isTrigger()) return false;
    return true;
}

} // namespace

Vector2 BallSpawner::FreePlaceNear(Vector2 p) {
    // Rings of places around the point, nearest first; where the field is full,
    // the point itself, as it was.
    const Physics2D* physics = Physics2D::Current();
    if (!physics || Free(*physics, p)) return p;
    for (int ring = 1; ring <= 6; ++ring) {
        const float d = 0.08f * static_cast<float>(ring);
        for (int k = 0; k < 12; ++k) {
            // Twelve places 30 degrees apart, each ring turned 14.4 degrees further so that
            // neighbouring rings do not line up; the sixth reaches 0.48 from the point.
            const float a = (static_cast<float>(k) / 12.f + 0.04f * static_cast<float>(ring)) * 6.2831853f;
            const Vector2 q{p.x + std::cos(a) * d, p.y + std::sin(a) * d};
            if (Free(*physics, q)) return q;
        }
    }
    return p;
}

Sequence BallSpawner::DelayBetweenSpawn(int multiple, Vector2 pos) {
    float x = pos.x;
    float y = pos.y;
    for (int i = 0; i < multiple; ++i) {
        // Each range is centred on the previous point, so the burst wanders: by the third ball x
        // may be 0.3 from the start.
        x = Random::Range(x - 0.1f, x + 0.1f);
        y = Random::Range(y - 0.1f, y + 0.1f);
        co_await Wait::Seconds{0.05f};
        // The walk goes on from its own point; the ball comes where it has room.
        const Vector2 at = FreePlaceNear({x, y});
        GameObject* ball = Instantiate(*ballPref, Vector3{at.x, at.y, 0.f}, 0.f, gameObject());
        --_pendingBurst;
        if (auto* body = ball->GetComponent<RigidBody2D>())
            body->AddForce(Vector2{0.f, -1.f} * 3.f, ForceMode2D::Force);
        if (GameSettings::HapticsOn()) Sdk::Haptics::Get().PlayWarning();
    }
}

} // namespace Kestrune::Game
