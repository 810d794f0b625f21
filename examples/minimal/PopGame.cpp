/*
 * Drops waves of balls from a table and pops them by tap. A press goes from Update through TapAt,
 * which finds the ball by a physics query, to Pop, which scores it and calls DropWave once no
 * Target is left. With autoplay, AutoTap feeds presses into the same input, so they take the same
 * path as a finger's. The table must have rows, because a new wave is started only by Start and by
 * the last pop.
 */
#include "PopGame.h"

#include "Target.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/platform/Input.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "framework/statics/DataBase.h"

#include <string>

namespace Minimal {

using namespace Kestrune;
using namespace Kestrune::Engine;

namespace {

// Given to each ball's collider and asked for by the query in TapAt; the two must agree, or taps
// find nothing.
constexpr std::uint16_t kBallLayer = 0x2;

/// "RRGGBB" as a colour; white for anything else.
Color ColorOf(const std::string& hex) {
    // Checked before the conversion because std::stoul throws on text without digits and accepts
    // forms such as a 0x prefix. "FF8000" passes; "#FF800" has the right length but turns white.
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return Color::White();
    return Color::Hex(static_cast<unsigned>(std::stoul(hex, nullptr, 16)));
}

} // namespace

void PopGame::Start() {
    best = Prefs::GetInt("BestScore", 0);
    ShowScore();
    DropWave();
}

void PopGame::DropWave() {
    const auto rows = Statics::DataBase::GetValues<TargetRow>(Statics::DataBase::TYPE_BY::ID);
    if (rows.empty()) {
        Log::Error("[PopGame] the Targets table is empty or missing; nothing to drop");
        return;
    }
    ++waves;
    // Balls start above the view at 10, 11.5, 13 and so on. The 1.5 between them keeps neighbours
    // of radius up to 0.75 from overlapping, even at the same x.
    float height = 10.f;
    for (const TargetRow* row : rows) {
        const float radius = row->radius > 0.05f ? row->radius : 0.5f;
        GameObject* ball = CreateGameObject("Ball " + row->key);
        ball->tag = "Target";
        ball->transform.localPosition = Vector3{row->x, height, 0.f};
        height += 1.5f;
        ball->AddComponent<RigidBody2D>();
        auto* shape = ball->AddComponent<CircleCollider2D>();
        shape->SetRadius(radius);
        shape->SetBounciness(0.4f);
        shape->SetCollisionLayers(kBallLayer, 0xFFFF);
        ball->AddComponent<Target>()->points = row->points;
        GameObject* look = CreateGameObject("Look", ball);
        // The scale is the diameter, 1 for a radius of 0.5. It sits on a child so that the
        // collider on the ball keeps its own radius.
        look->transform.localScale = Vector3{radius * 2.f, radius * 2.f, 1.f};
        auto* sprite = look->AddComponent<SpriteRenderer>();
        sprite->SetSprite(GeneratedSprites::Get(GeneratedSprites::Circle));
        sprite->SetColor(ColorOf(row->color));
    }
}

bool PopGame::TapAt(Vector2 screen) {
    Camera* camera = Camera::main();
    Physics2D* physics = Physics2D::Current();
    if (!camera || !physics) return false;
    Collider2D* hit = physics->OverlapPoint(camera->ScreenToWorldPoint(screen), kBallLayer);
    if (!hit) return false;
    Target* target = hit->gameObject()->GetComponent<Target>();
    // A ball without a Target still pops, for 0 points.
    Pop(hit->gameObject(), target ? target->points : 0);
    return true;
}

void PopGame::Pop(GameObject* ball, int points) {
    Destroy(ball);
    score += points;
    // Saved at each new record rather than at the end, since this game has no end of a run; an
    // equal score writes nothing.
    if (score > best) {
        best = score;
        Prefs::SetInt("BestScore", best);
    }
    ShowScore();
    // A destroyed ball is no longer found, so the last pop sees an empty field.
    if (FindObjectsOfType<Target>().empty()) DropWave();
}

void PopGame::ShowScore() {
    if (scoreText) scoreText->SetText("SCORE " + std::to_string(score));
    if (bestText) bestText->SetText("BEST " + std::to_string(best));
}

void PopGame::Update() {
    // Read before AutoTap runs, so a press fed there is handled in a later Update at the earliest.
    if (Input::GetPointerDown() && !UI::IsPointerOverUI()) TapAt(Input::pointerPosition());
    if (autoplay) AutoTap();
}

void PopGame::AutoTap() {
    // Through the pointer, like a finger: down in one frame, up in the next.
    if (_release) {
        Input::FeedUp(Input::pointerPosition());
        _release = false;
    }
    _autoTimer += Time::deltaTime();
    if (_autoTimer < 0.5f) return;
    // Reset before the search, so with no ball or camera the next try comes half a second later.
    _autoTimer = 0.f;
    Target* lowest = nullptr;
    for (Target* t : FindObjectsOfType<Target>())
        if (!lowest || t->transform().position().y < lowest->transform().position().y) lowest = t;
    Camera* camera = Camera::main();
    if (!lowest || !camera) return;
    Input::FeedDown(camera->WorldToScreenPoint(lowest->transform().position().xy()));
    _release = true;
}

} // namespace Minimal
