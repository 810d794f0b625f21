/*
 * Makes and animates the short-lived visuals of the field: floating texts and the burst where a
 * ball is lost. TextManager and PSManager instantiate prefabs of the kind built at the end. From
 * then on the copies animate themselves by their own age, TextPref removing its object by a timer,
 * while PSManager removes its effects through a delayed sequence.
 */
#include "game/Effects.h"

#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/loop/Time.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "game/GameManager.h"
#include "game/Palette.h"

#include <algorithm>

namespace Kestrune::Game {

using namespace Engine;

namespace {
// Texts within this time and distance of each other are one crowd.
constexpr double kCrowdSeconds = 0.5;
constexpr float kCrowdDistance = 1.5f;
} // namespace

Vector2 TextManager::SpreadOffset(int n) {
    if (n <= 0) return {};
    // Right, left, further right, further left..., each pair a little higher.
    const int pair = (n + 1) / 2;
    // Odd n goes right, even n left: 1 gives (0.62, 0.38), 2 gives (-0.62, 0.38), 3 gives (1.24,
    // 0.76).
    const float side = (n % 2 == 1) ? 1.f : -1.f;
    return {side * 0.62f * static_cast<float>(pair), 0.38f * static_cast<float>(pair)};
}

GameObject* TextManager::FloatingText(Vector2 Pos, const std::string& txt) {
    const double now = Time::timeAsDouble();
    std::erase_if(_recent, [now](const Recent& r) { return now - r.time > kCrowdSeconds; });
    int crowd = 0;
    for (const Recent& r : _recent)
        if ((r.pos - Pos).Length() < kCrowdDistance) ++crowd;
    // The requested place is kept, not the spread one: the outermost offset is about 2.2 long,
    // beyond the crowd distance, so such a text would drop out of its own crowd.
    _recent.push_back({now, Pos});
    // Seven places at most; the eighth text of a crowd starts again at the first one's place.
    const Vector2 at = Pos + SpreadOffset(crowd % 7);
    GameObject* copy = Instantiate(*textPref, Vector3{at.x, at.y, 0.f}, std::nullopt, gameObject());
    if (auto* t = copy->GetComponent<TextRenderer>()) t->SetText(txt);
    return copy;
}

// Sets speeds and lifetime itself, so values a caller gave them before are lost; `size` is kept.
// The colours read here are the base of the fade, and Update writes them back each frame, so a
// recolouring must come before this.
void TextPref::Start() {
    moveSpeed = 1.6f;
    alphaSpeed = 1.f;
    lifetime = 0.9f;
    text = gameObject()->GetComponent<TextRenderer>();
    alpha = text ? text->color() : Color::White();
    if (GameObject* badge = gameObject()->Find("Badge")) _badge = badge->GetComponent<SpriteRenderer>();
    if (_badge) _badgeColor = _badge->color();
    Invoke("DestroyText", lifetime, [this] { DestroyText(); });
}

void TextPref::Update() {
    const float dt = Time::deltaTime();
    _age += dt;
    // Quick on the way up, slower at the top.
    const float speed = moveSpeed * std::max(0.15f, 1.f - _age / lifetime);
    Vector2 up = transform().up();
    transform().Translate(Vector3{up.x, up.y, 0.f} * (speed * dt));
    // A pop in, full strength for half its life, then a fade to nothing.
    const float pop = std::min(1.f, 0.55f + _age / 0.12f * 0.45f);
    // Starts at 0.55 of `size` and is full after 0.12 s.
    transform().localScale = Vector3{pop * size, pop * size, 1.f};
    const float hold = lifetime * 0.5f;
    // With a lifetime of 0.9 s the fade begins at 0.45 s and stands at one half at 0.675 s.
    const float fade = std::clamp(1.f - (_age - hold) / (lifetime - hold) * alphaSpeed, 0.f, 1.f);
    Color c = alpha;
    c.a = alpha.a * fade;
    if (text) text->SetColor(c);
    if (_badge) {
        Color b = _badgeColor;
        b.a = _badgeColor.a * fade;
        _badge->SetColor(b);
    }
}

void TextPref::DestroyText() { Engine::Destroy(gameObject()); }

void PSManager::Awake() {
    if (instance && instance.get() != this) {
        Engine::Destroy(gameObject());
        // Leaves before the copy can replace the instance or be kept across scene loads.
        return;
    }
    instance = this;
    gameObject()->DontDestroyOnLoad();
}

// `index` must be a valid position in `ps`; it is not checked.
void PSManager::CreatePS(Vector3 Pos, int index) {
    GameObject* copy = Instantiate(*ps[static_cast<std::size_t>(index)], Pos, std::nullopt, nullptr);
    if (auto* system = copy->GetComponent<ParticleSystem>()) system->Play();
    if (GameManager::instance->isGameStart) StartSequence(PSOff(Ref<GameObject>(copy)));
}

// The wait outlasts the 0.75 s sparks and the 0.4 s ring. The game or the scene may have changed
// meanwhile, so manager, game state and copy are all tested again.
Sequence PSManager::PSOff(Ref<GameObject> copy) {
    co_await Wait::Seconds{1.f};
    if (GameManager::instance && GameManager::instance->isGameStart && copy) Engine::Destroy(copy.get());
}

void ExitFlash::Start() { _ring = gameObject()->GetComponent<SpriteRenderer>(); }

void ExitFlash::Update() {
    if (!_ring) return;
    _age += Time::deltaTime();
    // Stays at 1 after 0.4 s, which leaves the ring fully transparent until its object goes.
    // Halfway, at 0.2 s, the scale is 1.1 and the alpha 0.45.
    const float t = std::min(1.f, _age / 0.4f);
    const float size = 0.35f + 1.5f * t;
    transform().localScale = Vector3{size, size, 1.f};
    Color c = Palette::Exit;
    c.a = 0.9f * (1.f - t);
    _ring->SetColor(c);
}

Prefab MakeFloatingTextPrefab() {
    return Prefab("FloatingText", [](GameObject* parent) {
        GameObject* t = CreateGameObject("FloatingText", parent);
        auto* text = t->AddComponent<TextRenderer>();
        text->SetText("+1");
        text->SetFontSize(64);
        text->SetBold(true);
        text->SetColor(Palette::Text);
        text->SetSortingOrder(31);
        // A dark oval under the text: it reads over the green cup, the pins and the balls.
        GameObject* badge = CreateGameObject("Badge", t);
        badge->transform.localScale = Vector3{1.2f, 0.72f, 1.f};
        auto* r = badge->AddComponent<SpriteRenderer>();
        r->SetSprite(GeneratedSprites::Get(GeneratedSprites::Circle));
        r->SetColor(Color(0.04f, 0.06f, 0.14f, 0.82f));
        r->SetSortingOrder(30);
        t->AddComponent<TextPref>();
        return t;
    });
}

Prefab MakeBallOutEffectPrefab() {
    return Prefab("BallOutEffect", [](GameObject* parent) {
        GameObject* e = CreateGameObject("BallOutEffect", parent);
        auto* ps = e->AddComponent<ParticleSystem>();
        ps->burstCount = 30;
        ps->lifetime = 0.75f;
        ps->startSpeed = 4.6f;
        ps->spreadAngle = 150.f;
        ps->gravity = Vector2{0.f, -7.f};
        ps->startColor = Color(1.f, 0.42f, 0.38f, 1.f);
        ps->endColor = Color(1.f, 0.86f, 0.35f, 0.f);
        ps->startSize = 0.3f;
        ps->endSize = 0.08f;
        ps->sprite = GeneratedSprites::Get(GeneratedSprites::Circle);
        ps->sortingOrder = 25;
        GameObject* ring = CreateGameObject("Flash", e);
        auto* r = ring->AddComponent<SpriteRenderer>();
        r->SetSprite(GeneratedSprites::Get(GeneratedSprites::Ring));
        r->SetColor(Palette::Exit);
        // One below the sparks' order, so they draw over the ring.
        r->SetSortingOrder(24);
        ring->AddComponent<ExitFlash>();
        return e;
    });
}

} // namespace Kestrune::Game
