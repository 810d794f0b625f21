#include "game/BallBasic.h"

#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/RigidBody2D.h"
#include "game/BallSpawner.h"
#include "game/BuffManager.h"
#include "game/Effects.h"
#include "game/GameAudio.h"
#include "game/GameManager.h"
#include "game/Juice.h"
#include "game/Skins.h"

namespace Kestrune::Game {

using namespace Engine;

namespace {
int CountIn(const GameObject* o) {
    int n = o->GetComponent<BallBasic>() ? 1 : 0;
    for (const GameObject* c : o->children()) n += CountIn(c);
    return n;
}
} // namespace

int BallBasic::CountLive() {
    int n = 0;
    for (const GameObject* root : World::Current().Roots()) n += CountIn(root);
    return n;
}

void BallBasic::Start() {
    Skins::Dress(gameObject(), Skins::Current());
    StartSequence("BallDestroy", BallDestroy());
}

// Started once by Start. No trigger accounts for a ball that times out, so the sequence lowers
// `playball` itself, and it sets the flag before the object is destroyed so that timedOut() can be
// read.
Sequence BallBasic::BallDestroy() {
    co_await Wait::Seconds{15.f};
    _timedOut = true;
    GameManager::instance->playball -= 1;
    Engine::Destroy(gameObject());
}

RigidBody2D* BallBasic::Body() {
    // Looked up once: a crowd's balls touch each other many times a step.
    if (!_body) _body = gameObject()->GetComponent<RigidBody2D>();
    return _body;
}

void BallBasic::Remove() { Engine::Destroy(gameObject()); }

void BallBasic::OnTriggerEnter2D(Collider2D* other) {
    GameManager* gm = GameManager::instance;
    const std::string& tag = other->gameObject()->tag;
    if (tag == "BottomBorder") {
        gm->playball -= 1;
        Remove();
    } else if (tag == "Buff") {
        GameObject* zone = other->gameObject()->parent();
        auto* buff = zone ? zone->GetComponent<BuffBasic>() : nullptr;
        if (!buff || buff->isTouch) return;
        buff->isTouch = true;
        int amount = buff->amount;
        Vector3 p = transform().position();
        BallSpawner::instance->CreateBall(amount, Vector2{p.x, p.y});
        Juice::ZoneTaken(Vector2{p.x, p.y});
        zone->SetActive(false);
        BuffManager::instance->BuffZoneOn();
    } else if (tag == "In") {
        if (isOut) return;
        isOut = true;
        gm->curBall += 1;
        gm->point += 1;
        if (gm->point % 30 == 0) gm->PinChange();
        if (gm->point % 60 == 0) {
            BallSpawner* spawner = BallSpawner::instance;
            spawner->maxTime -= 0.1f;
            if (spawner->maxTime <= 0.7f) spawner->maxTime = 0.7f;
        }
        Vector3 p = transform().position();
        Juice::CupHit(Vector2{p.x, p.y});
    } else if (tag == "Out") {
        if (isOut) return;
        isOut = true;
        gm->playball -= 1;
        PSManager::instance->CreatePS(transform().position(), 0);
        GameSounds::PlayAt(Sfx::Exit, 0, 0.6f, transform().position().x);
        Remove();
    }
}

// Catches a ball that is inside an exit while `isOut` is still false. After a handled entry the
// flag is set, so the ball is not taken off `playball` twice.
void BallBasic::OnTriggerStay2D(Collider2D* other) {
    if (other->gameObject()->tag == "Out" && !isOut) {
        isOut = true;
        GameManager::instance->playball -= 1;
        Remove();
    }
}

void BallBasic::WallRule(Collider2D* other) {
    // Most lasting contacts in a crowd are with other balls, which no rule names:
    // tell them apart by the tag before looking for the body.
    const std::string& tag = other->gameObject()->tag;
    const bool bottom = tag == "Bottom", left = !bottom && tag == "LeftBorder",
               right = !bottom && !left && tag == "RightBorder";
    if (!bottom && !left && !right) {
        if (tag == "Ball") NoteBall(other);
        return;
    }
    RigidBody2D* body = Body();
    if (!body) return;
    if (bottom) {
        body->SetVelocity(Vector2{5.f, 0.f});
        _floored = true;
    } else if (left) {
        body->AddForce(Vector2{2.f, 0.f}, ForceMode2D::Force);
    } else {
        body->AddForce(Vector2{-2.f, 0.f}, ForceMode2D::Force);
    }
}

void BallBasic::NoteBall(Collider2D* other) {
    RigidBody2D* body = other->attachedRigidbody();
    if (body && _touching.size() < 8) _touching.emplace_back(body);
}

void BallBasic::FixedUpdate() {
    // A fast ball meets others by their time of impact (Box2D's bullets), so it
    // does not sink into a slow one within a step; slow ones do without, which
    // keeps a crowd cheap.
    if (RigidBody2D* body = Body()) {
        const Vector2 v = body->velocity();
        const bool fast = v.x * v.x + v.y * v.y > kFastSpeed * kFastSpeed;
        if (fast != body->isBullet()) body->SetBullet(fast);
    }
    // The floor sets a ball going right at 5 m/s in every step it touches it. A
    // ball ahead that is held (by the cup's edge, by a heap) would have that
    // speed driven into it step after step, faster than the solver can push the
    // two apart, and they would sink into each other. So before the next step
    // the floor's speed keeps only what does not close on a ball it touches.
    if (_floored && !_touching.empty())
        if (RigidBody2D* body = Body()) {
            Vector2 v = body->velocity();
            const Vector2 p = body->position();
            for (const auto& ref : _touching) {
                RigidBody2D* o = ref.get();
                if (!o) continue;
                Vector2 n = o->position() - p;
                const float len = n.Length();
                if (!(len > 0.f)) continue;
                n = n / len;
                const Vector2 ov = o->velocity();
                const float closing = (v.x - ov.x) * n.x + (v.y - ov.y) * n.y;
                if (closing > 0.f) v = v - n * closing;
            }
            body->SetVelocity(v);
        }
    _floored = false;
    _touching.clear();
}

void BallBasic::OnCollisionEnter2D(Collider2D* other) {
    WallRule(other);
    if (RigidBody2D* body = Body()) GameSounds::BallHit(*other->gameObject(), body->velocity().Length());
}
void BallBasic::OnCollisionStay2D(Collider2D* other) { WallRule(other); }

} // namespace Kestrune::Game
