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
    if (!bottom && !left && !right) return;
    RigidBody2D* body = Body();
    if (!body) return;
    if (bottom)
        body->SetVelocity(Vector2{5.f, 0.f});
    else if (left)
        body->AddForce(Vector2{2.f, 0.f}, ForceMode2D::Force);
    else
        body->AddForce(Vector2{-2.f, 0.f}, ForceMode2D::Force);
}

void BallBasic::OnCollisionEnter2D(Collider2D* other) {
    WallRule(other);
    if (RigidBody2D* body = Body()) GameSounds::BallHit(*other->gameObject(), body->velocity().Length());
}
void BallBasic::OnCollisionStay2D(Collider2D* other) { WallRule(other); }

} // namespace Kestrune::Game
