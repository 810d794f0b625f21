/*
 * Plays run after run in one scene, on the DodgeState that must be set before Start. An Update in
 * which time has passed lets AutoSteer or the player choose a lane, slides the square towards it,
 * takes the pace from the elapsed time, drops a block when the countdown runs out, then moves and
 * judges the blocks. Lane, countdown and block list belong to the component; score, lives and best
 * belong to the state. When no life is left, EndRun stores the result and clears the field for the
 * next run.
 */
#include "Dodge.h"

#include "DodgeSetup.h"
#include "SpeedRow.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "framework/core/GameEvents.h"
#include "framework/core/User.h"
#include "framework/statics/DataBase.h"
#include "framework/ui/ScreenFade.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Dodge {

using namespace Kestrune;
using namespace Kestrune::Engine;

namespace {

constexpr float kPlayerY = -7.5f;
constexpr float kSize = 1.2f;
// Blocks appear and vanish out of sight: the camera shows 9.6 up and down, and a square 1.2 high
// centred at 10.5 has its lower edge at 9.9.
constexpr float kTop = 10.5f;
constexpr float kBottom = -10.5f;

GameObject* Square(const char* name, Vector2 at, Color color) {
    GameObject* o = CreateGameObject(name);
    o->transform.localPosition = Vector3{at.x, at.y, 0.f};
    o->transform.localScale = Vector3{kSize, kSize, 1.f};
    auto* sprite = o->AddComponent<SpriteRenderer>();
    sprite->SetSprite(GeneratedSprites::Get(GeneratedSprites::Square));
    sprite->SetColor(color);
    return o;
}

/// The pace for `elapsed` seconds into a run: the last row that has begun.
SpeedRow PaceAt(float elapsed) {
    // The defaults of SpeedRow hold while no row has begun. With rows at 0, 10 and 20 and 15
    // seconds elapsed, the row at 10 is taken; of two rows with the same start, the one read later
    // wins.
    SpeedRow pace;
    for (const SpeedRow* row : Statics::DataBase::GetValues<SpeedRow>(Statics::DataBase::TYPE_BY::ID))
        if (row->every > 0.05f && row->after <= elapsed && row->after >= pace.after) pace = *row;
    return pace;
}

} // namespace

void Dodge::Start() {
    Core::User::Init();
    const auto best = Core::User::GameValue("best");
    state->best = best.is_number_integer() ? best.get<int>() : 0;
    state->lives = state->startLives;
    _player = Square("Player", {LaneX(_lane), kPlayerY}, Color::Hex(0x5EE6A8));
    _x = LaneX(_lane);
    Show();
}

void Dodge::Update() {
    const float dt = Time::deltaTime();
    // While time stands still nothing moves, and neither keys nor pointer are read.
    if (dt <= 0.f) return;
    if (state->autoplay) AutoSteer();
    Steer();
    // The square slides to its lane; the lane is what counts for a hit.
    const float target = LaneX(_lane);
    // At most 14 units a second and never past the target, so the 2 units between neighbouring
    // lanes take about 1/7 s.
    _x += std::clamp(target - _x, -14.f * dt, 14.f * dt);
    _player->transform.localPosition = Vector3{_x, kPlayerY, 0.f};

    _elapsed += dt;
    const SpeedRow pace = PaceAt(_elapsed);
    _untilDrop -= dt;
    if (_untilDrop <= 0.f) {
        Drop();
        // Added rather than set, so a late frame does not stretch the rhythm: from -0.02 with a
        // pace of 1, the next drop is due in 0.98 s.
        _untilDrop += pace.every;
    }
    for (auto it = _blocks.begin(); it != _blocks.end();) {
        it->y -= pace.speed * dt;
        it->object->transform.localPosition = Vector3{LaneX(it->lane), it->y, 0.f};
        // Two squares of side 1.2 overlap when their centres are less than 1.2 apart both ways.
        // The test uses the sliding _x, so halfway between two lanes, 1 from each, a block in
        // either one hits.
        const bool hit = std::abs(it->y - kPlayerY) < kSize && std::abs(LaneX(it->lane) - _x) < kSize;
        if (!hit && it->y > kBottom) {
            ++it;
            continue;
        }
        Destroy(it->object);
        it = _blocks.erase(it);
        if (hit) {
            if (--state->lives <= 0) {
                // EndRun empties _blocks and so invalidates the iterator; the loop must not go on
                // after it.
                EndRun();
                return;
            }
        } else {
            ++state->score;
            ++state->dodged;
        }
        Show();
    }
}

void Dodge::Steer() {
    if (Input::GetKeyDown(KeyCode::Left) || Input::GetKeyDown(KeyCode::A)) _lane = std::max(0, _lane - 1);
    if (Input::GetKeyDown(KeyCode::Right) || Input::GetKeyDown(KeyCode::D)) _lane = std::min(kLanes - 1, _lane + 1);
    Camera* camera = Camera::main();
    // A press on the pause button is not a move.
    if (!Input::GetPointerHeld() || !camera || UI::IsPointerOverUI()) return;
    const float x = camera->ScreenToWorldPoint(Input::pointerPosition()).x;
    // The inverse of LaneX, rounded to the nearest lane: x = 2.9 gives 3.45 and lane 3, x = 3.1
    // gives 3.55 and lane 4. Points beyond the outer lanes are held to 0 or 4.
    _lane = std::clamp(static_cast<int>(std::lround(x / 2.f + 2.f)), 0, kLanes - 1);
}

void Dodge::AutoSteer() {
    // The lane whose lowest block above the square is highest (none: the best), the
    // nearer of two equal ones.
    int bestLane = _lane;
    // Lower than the -0.5 of a blocked lane, so there is a choice even when every lane is blocked.
    float bestRoom = -1.f;
    for (int lane = 0; lane < kLanes; ++lane) {
        float room = std::numeric_limits<float>::max();
        for (const Block& b : _blocks)
            if (b.lane == lane && b.y > kPlayerY - kSize) room = std::min(room, b.y - kPlayerY);
        // Passing through the lanes between costs time: a block there counts too.
        for (int between = std::min(lane, _lane); between <= std::max(lane, _lane); ++between)
            for (const Block& b : _blocks)
                if (b.lane == between && b.y > kPlayerY - kSize && b.y - kPlayerY < 2.5f) room = -0.5f;
        if (room > bestRoom || (room == bestRoom && std::abs(lane - _lane) < std::abs(bestLane - _lane))) {
            bestRoom = room;
            bestLane = lane;
        }
    }
    Camera* camera = Camera::main();
    if (!camera) return;
    // Through the pointer, like a finger that stays down.
    const Vector2 screen = camera->WorldToScreenPoint({LaneX(bestLane), kPlayerY});
    if (Input::GetPointerHeld())
        Input::FeedMove(screen);
    else
        Input::FeedDown(screen);
}

void Dodge::Drop() {
    const int lane = Random::Range(0, kLanes);
    _blocks.push_back({Square("Block", {LaneX(lane), kTop}, Color::Hex(0xFF5A6E)), lane, kTop});
}

// The score is logged, compared with the best and put on the fade before it is reset. The square
// keeps its lane, and state->dodged goes on counting across runs.
void Dodge::EndRun() {
    ++state->runs;
    if (state->score > state->best) {
        state->best = state->score;
        Core::User::SetGameValue("best", state->best);
    }
    Core::User::Save();
    Core::GameEvents::Log(
        "dodge_run_end", {Sdk::Parameter::Integer("score", state->score), Sdk::Parameter::Integer("run", state->runs)});
    // A moment of dark between two runs, with the score of the one that ended.
    UiKit::ScreenFade::Out(0.2f, "SCORE " + std::to_string(state->score));
    Invoke("FadeIn", 0.6f, [] { UiKit::ScreenFade::In(0.4f); });
    for (const Block& b : _blocks) Destroy(b.object);
    _blocks.clear();
    state->score = 0;
    state->lives = state->startLives;
    _elapsed = 0.f;
    // The fade back in starts after 0.6 s and takes 0.4 s, so the first block falls about when the
    // picture is clear again.
    _untilDrop = 1.f;
    Show();
}

void Dodge::Show() {
    // One star per life. The count must not be negative, which holds because EndRun refills the
    // lives before it calls this.
    if (scoreText) scoreText->SetText("SCORE " + std::to_string(state->score) + "   " + std::string(state->lives, '*'));
    if (bestText) bestText->SetText("BEST " + std::to_string(state->best));
}

} // namespace Dodge
