#include "game/Effects.h"

#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/loop/Time.h"
#include "engine/render/TextRenderer.h"
#include "game/GameManager.h"

#include <algorithm>

namespace Kestrune::Game {

using namespace Engine;


void TextManager::FloatingText(Vector2 Pos, const std::string& txt) {
    GameObject* copy = Instantiate(*textPref, Vector3{Pos.x, Pos.y, 0.f}, std::nullopt, gameObject());
    if (auto* t = copy->GetComponent<TextRenderer>()) t->SetText(txt);
}

void TextPref::Start() {
    moveSpeed = 0.2f;
    alphaSpeed = 1.f;
    text = gameObject()->GetComponent<TextRenderer>();
    alpha = text ? text->color() : Color::White();
    Invoke("DestroyText", 0.8f, [this] { DestroyText(); });
}

void TextPref::Update() {
    float dt = Time::deltaTime();
    Vector2 up = transform().up();
    transform().Translate(Vector3{up.x, up.y, 0.f} * (moveSpeed * dt));
    alpha.a = alpha.a + (0.f - alpha.a) * std::min(1.f, dt * alphaSpeed);
    if (text) text->SetColor(alpha);
}

void TextPref::DestroyText() { Engine::Destroy(gameObject()); }

void PSManager::Awake() {
    if (instance && instance.value().get() != this) {
        Engine::Destroy(gameObject());
        return;
    }
    instance = this;
    gameObject()->DontDestroyOnLoad();
}

void PSManager::CreatePS(Vector3 Pos, int index) {
    GameObject* copy = Instantiate(*ps[static_cast<std::size_t>(index)], Pos, std::nullopt, nullptr);
    if (auto* system = copy->GetComponent<ParticleSystem>()) system->Play();
    if (GameManager::instance->isGameStart) StartSequence(PSOff(Ref<GameObject>(copy)));
}

Sequence PSManager::PSOff(Ref<GameObject> copy) {
    co_await Wait::Seconds{1.f};
    if (GameManager::instance && GameManager::instance->isGameStart && copy) Engine::Destroy(copy.get());
}

} // namespace Kestrune::Game
