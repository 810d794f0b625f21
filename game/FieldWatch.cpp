#include "game/FieldWatch.h"

#include "engine/core/GameObject.h"
#include "engine/physics/RigidBody2D.h"
#include "game/BallBasic.h"
#include "game/BallSpawner.h"
#include "game/BuffManager.h"
#include "game/GameAssets.h"
#include "game/GameManager.h"
#include "game/RestBreaker.h"

#include <algorithm>
#include <cmath>

namespace Kestrune::Game {

using namespace Engine;

namespace {

/// Past a wall's inner face by a radius (above the walls' lower ends), or above
/// the dome by a radius: no path through an exit, the cup or the strip below goes there.
bool PastWall(Vector2 p) {
    const float r = Field::BallRadius;
    if (std::fabs(p.x) > Field::WallInner + r && p.y > Field::WallBottom) return true;
    return p.y > Field::DomeCenter.y && (p - Field::DomeCenter).Length() > Field::DomeRadius + r;
}

/// The floor whose top the ball went below since the last step, within its span
/// (below a floor is no escape by itself: a ball that drops through the cup may
/// pass under the floor beside it), or null.
const Field::Span* SankInto(Vector2 was, Vector2 p) {
    const float r = Field::BallRadius;
    for (const Field::Span& s : Field::Floors)
        if (p.x >= s.from + r && p.x <= s.to - r && p.y < s.top && was.y >= s.top) return &s;
    return nullptr;
}

} // namespace

FieldReport::ByTemplate& FieldWatch::Top(int templateIndex) {
    const std::size_t i = static_cast<std::size_t>(std::max(0, templateIndex));
    if (_report.byTemplate.size() <= i) _report.byTemplate.resize(i + 1);
    return _report.byTemplate[i];
}

void FieldWatch::FixedStep(float dt) { Scan(dt); }

void FieldWatch::Scan(float dt) {
    GameManager* gm = GameManager::instance;
    BallSpawner* spawner = BallSpawner::instance;
    if (!gm || !spawner) return;
    if (_scene != gm) { // a new game scene: its counters start again
        _scene = gm;
        _lastPoint = gm->point;
        _lastLayout = nullptr;
    }
    CountPoints();
    if (_pushBase < 0) _pushBase = RestBreaker::pushes.value();
    _report.restPushes = RestBreaker::pushes.value() - _pushBase;
    _byX.clear();
    const Vector2 launcher = spawner->transform().position().xy();
    int live = 0;
    for (GameObject* child : spawner->gameObject()->children()) {
        auto [it, fresh] = _balls.try_emplace(child);
        Tracked& t = it->second;
        if (fresh) {
            t.ball = child->GetComponent<BallBasic>();
            t.body = child->GetComponent<RigidBody2D>();
        }
        if (!t.ball || !t.body) { // not a ball
            _balls.erase(it);
            continue;
        }
        RigidBody2D* body = t.body;
        ++live;
        const Vector2 p = body->position();
        _byX.emplace_back(p, child);
        if (fresh) {
            t.last = p;
            // A launch starts at the launcher; a burst's balls start at a buff zone.
            if ((p - launcher).Length() < 0.5f && _lastTop >= 0) ++Top(_lastTop).launches;
        }
        const float speed = body->velocity().Length();
        _report.peakSpeed = std::max(_report.peakSpeed, speed);
        t.still = speed < kStillSpeed ? t.still + dt : 0.0;
        _report.maxStill = std::max(_report.maxStill, t.still);
        const Vector2 was = t.last;
        t.last = p;
        if (t.escaped) continue;
        // A fast ball may sink into a floor for a step and be pushed back out; it
        // has left the field once it is below the floor's underside.
        if (const Field::Span* s = SankInto(was, p)) t.sunk = s;
        if (t.sunk && p.y > t.sunk->top) t.sunk = nullptr;
        if (PastWall(p) || (t.sunk && p.y < t.sunk->bottom - Field::BallRadius)) {
            t.escaped = true;
            ++_report.escaped;
        }
    }
    _report.peakBalls = std::max(_report.peakBalls, live);
    CountOverlaps(dt);
    if (gm->isGameStart && _lastTop >= 0) Top(_lastTop).seconds += dt;
}

void FieldWatch::CountOverlaps(float dt) {
    // A sweep along x: only balls closer in x than the depth that counts can be
    // that deep in each other.
    constexpr float deep = Field::BallRadius * 1.5f; // centres closer than this: deeper than half a radius
    std::sort(_byX.begin(), _byX.end(), [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
    _deepNow.clear();
    for (std::size_t i = 0; i < _byX.size(); ++i)
        for (std::size_t j = i + 1; j < _byX.size() && _byX[j].first.x - _byX[i].first.x < deep; ++j) {
            const Vector2 d = _byX[j].first - _byX[i].first;
            if (d.x * d.x + d.y * d.y >= deep * deep) continue;
            auto a = reinterpret_cast<std::uintptr_t>(_byX[i].second);
            auto b = reinterpret_cast<std::uintptr_t>(_byX[j].second);
            if (a > b) std::swap(a, b);
            const std::uint64_t key = (static_cast<std::uint64_t>(a) * 0x9E3779B97F4A7C15ull) ^ b;
            auto was = _deep.find(key);
            const double age = (was == _deep.end() ? 0.0 : was->second) + dt;
            if (was == _deep.end()) ++_report.overlaps;
            _report.longestOverlap = std::max(_report.longestOverlap, age);
            _deepNow[key] = age;
        }
    _deep.swap(_deepNow);
}

void FieldWatch::CountPoints() {
    GameManager* gm = GameManager::instance;
    BuffManager* buff = BuffManager::instance;
    if (!gm || !buff || buff->buffZones1.empty() || buff->orderlist.empty()) return;
    const void* layout = buff->buffZones1.front();
    const int top = buff->orderlist.front();
    if (_lastLayout && layout != _lastLayout && _lastTop >= 0) {
        // The point that reached a multiple of 30 was scored on the layout it replaced.
        const int change = gm->point / 30 * 30;
        if (change > _lastPoint) {
            Top(_lastTop).points += change - _lastPoint;
            _lastPoint = change;
        }
    }
    if (gm->point > _lastPoint) Top(top).points += gm->point - _lastPoint;
    _lastPoint = gm->point;
    _lastLayout = layout;
    _lastTop = top;
}

void FieldWatch::EndFrame() {
    // Balls destroyed in this frame are freed only after it, so each entry can
    // still say why its ball went.
    for (auto it = _balls.begin(); it != _balls.end();) {
        if (it->second.ball->IsAlive()) {
            ++it;
            continue;
        }
        if (it->second.ball->timedOut()) ++_report.timedOut;
        it = _balls.erase(it);
    }
    if (GameManager::instance && GameManager::instance == _scene) CountPoints();
}

void FieldWatch::BeforeSceneUnload() {
    _balls.clear();
    _deep.clear();
    _scene = nullptr;
    _lastLayout = nullptr;
    _lastTop = -1;
}

} // namespace Kestrune::Game
