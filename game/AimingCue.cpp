#include "game/AimingCue.h"

#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/ScratchWorld.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "framework/ui/UiKit.h"
#include "game/BallSpawner.h"
#include "game/BuffManager.h"
#include "game/GameAssets.h"
#include "game/Palette.h"
#include "game/ZoneLabel.h"

#include <algorithm>
#include <cmath>

namespace Kestrune::Game {

using namespace Engine;

namespace {

constexpr float kImpulseExtra = 0.06f; // the middle of the launch's random extra
constexpr float kMaxSeconds = 4.f;
/// A lit zone counts as aimed at when the cue comes down this close to its middle.
constexpr float kAimRoom = 0.45f;

int StepOf(float gaugeValue) {
    return std::clamp(static_cast<int>(std::lround(gaugeValue * AimingCue::kSteps)), 0, AimingCue::kSteps);
}

} // namespace

AimingCue::~AimingCue() = default;

void AimingCue::Start() {
    _paths.assign(kSteps + 1, {});
    _made.assign(kSteps + 1, false);
    // Big enough to read on a phone: a dot is about a ball wide, the ring about
    // three, both over the pins and the balls.
    for (int i = 0; i < kDots; ++i) {
        GameObject* dot = CreateGameObject("CueDot", gameObject());
        dot->transform.localScale = Vector3{0.15f, 0.15f, 1.f};
        auto* r = dot->AddComponent<SpriteRenderer>();
        r->SetSprite(GeneratedSprites::Get(GeneratedSprites::Circle));
        r->SetSortingOrder(12);
        _dots.push_back(r);
    }
    _ring = CreateGameObject("CueRing", gameObject());
    _ring->transform.localScale = Vector3{0.62f, 0.62f, 1.f};
    auto* ring = _ring->AddComponent<SpriteRenderer>();
    ring->SetSprite(GeneratedSprites::Get(GeneratedSprites::Ring));
    ring->SetColor(Palette::Text);
    ring->SetSortingOrder(12);
    if (gauge && gauge->handleRect.get() && gauge->handleRect->gameObject()->parent()) {
        // A bar across the track, in the zone's colour, at the power that comes
        // down over the lit zone: over the fill, under the handle.
        if (gauge->fillRect.get() && gauge->fillRect->gameObject()->parent()) {
            _tick = UiKit::Node("ZoneTick", gauge->fillRect->gameObject()->parent(), {0.f, 0.5f}, {14.f, 92.f});
            UiKit::AddImage(_tick, Palette::Buff)->raycastTarget = false;
        }
        _tick->SetActive(false);
    }
    Hide();
}

void AimingCue::StartJob(int step) {
    if (!_world) {
        const Physics2D* physics = Physics2D::Current();
        _world = std::make_unique<ScratchWorld>(physics ? physics->gravity() : Vector2{0.f, -9.81f});
        for (const Collider2D* c : shapes)
            if (c) _world->AddStatic(*c);
    }
    ScratchWorld::Probe probe;
    probe.position = Field::Launcher;
    probe.radius = Field::BallRadius;
    probe.mass = Field::BallMass;
    probe.friction = Field::BallFriction;
    probe.bounciness = Field::BallBounciness;
    probe.angularDrag = Field::BallAngularDrag;
    _world->SetProbe(probe);
    const float basic = spawner ? spawner->basicPower : 8.7f;
    const float gaugeValue = static_cast<float>(step) / kSteps;
    _world->ApplyImpulse(Vector2{0.f, basic + gaugeValue * 3.5f + kImpulseExtra});
    _job = Job{};
    _job.step = step;
    _job.path.points.push_back(_world->probePosition());
}

bool AimingCue::Advance(int budget) {
    if (_job.step < 0) return false;
    ScratchWorld& world = *_world;
    Path& path = _job.path;
    const float dt = Time::fixedDeltaTime();
    const int limit = static_cast<int>(kMaxSeconds / dt);
    bool done = false;
    for (int i = 0; i < budget && !done; ++i) {
        world.Step(dt);
        const Vector2 p = world.probePosition();
        path.points.push_back(p);
        path.landing = p;
        const bool touching = world.probeTouching() && p.y > Field::DomeCenter.y;
        if (touching) _job.rode = true;
        if (_job.rode && !touching && path.leaves == 0) path.leaves = path.points.size() - 1;
        if (world.probeVelocity().y < 0.f && p.y < Field::LandingY) {
            // Between this step and the one before, where it crossed the line.
            const Vector2 a = path.points[path.points.size() - 2];
            const float t = a.y != p.y ? (a.y - Field::LandingY) / (a.y - p.y) : 1.f;
            path.landing = a + (p - a) * std::clamp(t, 0.f, 1.f);
            path.points.back() = path.landing;
            done = true;
        }
        done = done || ++_job.stepsDone >= limit;
    }
    if (!done) return false;
    if (path.leaves == 0) path.leaves = path.points.size() > 1 ? path.points.size() - 1 : 0;
    const auto i = static_cast<std::size_t>(_job.step);
    _paths[i] = std::move(path);
    _made[i] = true;
    _job = Job{};
    return true;
}

const AimingCue::Path& AimingCue::PathAt(float gaugeValue) {
    if (_paths.empty()) {
        _paths.assign(kSteps + 1, {});
        _made.assign(kSteps + 1, false);
    }
    const int step = StepOf(gaugeValue);
    const auto i = static_cast<std::size_t>(step);
    if (!_made[i]) {
        const Job paused = std::move(_job);
        StartJob(step);
        while (!Advance(1 << 20)) {}
        _job = std::move(paused);
        if (_job.step >= 0) {
            // The scratch world's probe went with the step made now: that job starts again.
            const int again = _job.step;
            StartJob(again);
        }
    }
    return _paths[i];
}

const AimingCue::Path* AimingCue::NearestMade(float gaugeValue) const {
    const int step = StepOf(gaugeValue);
    for (int d = 0; d <= kSteps; ++d)
        for (int s : {step - d, step + d})
            if (s >= 0 && s <= kSteps && !_made.empty() && _made[static_cast<std::size_t>(s)])
                return &_paths[static_cast<std::size_t>(s)];
    return nullptr;
}

void AimingCue::ClearPaths() { std::fill(_made.begin(), _made.end(), false); }

void AimingCue::Show(const Path& path) {
    // Dots spaced evenly along the flight, from where the ball leaves the dome
    // to where it comes down; they grow fainter toward the end.
    const auto& pts = path.points;
    std::vector<float> along(pts.size(), 0.f);
    for (std::size_t i = path.leaves + 1; i < pts.size(); ++i) along[i] = along[i - 1] + (pts[i] - pts[i - 1]).Length();
    const float total = pts.empty() ? 0.f : along.back();
    std::size_t seg = path.leaves;
    for (int d = 0; d < kDots; ++d) {
        SpriteRenderer* dot = _dots[static_cast<std::size_t>(d)];
        const float want = total * static_cast<float>(d) / static_cast<float>(kDots);
        while (seg + 1 < pts.size() && along[seg + 1] < want) ++seg;
        Vector2 p = seg < pts.size() ? pts[seg] : Field::Launcher;
        if (seg + 1 < pts.size() && along[seg + 1] > along[seg])
            p = pts[seg] + (pts[seg + 1] - pts[seg]) * ((want - along[seg]) / (along[seg + 1] - along[seg]));
        dot->transform().localPosition = Vector3{p.x, p.y, 0.f};
        const float fade = 1.f - 0.5f * static_cast<float>(d) / static_cast<float>(kDots);
        dot->SetColor(Color(Palette::Text.r, Palette::Text.g, Palette::Text.b, 0.9f * fade));
        dot->gameObject()->SetActive(true);
    }
    _ring->transform.localPosition = Vector3{path.landing.x, path.landing.y, 0.f};
    const float pulse = 1.f + 0.08f * std::sin(Time::time() * 8.f);
    _ring->transform.localScale = Vector3{0.62f * pulse, 0.62f * pulse, 1.f};
    _ring->SetActive(true);
    _showing = true;
}

void AimingCue::Hide() {
    for (SpriteRenderer* d : _dots) d->gameObject()->SetActive(false);
    if (_ring) _ring->SetActive(false);
    _showing = false;
}

void AimingCue::HintLitZone() {
    // The lit zone: the one active zone among the placed groups' children.
    GameObject* lit = nullptr;
    if (BuffManager* buff = BuffManager::instance)
        for (GameObject* group : buff->buffZones1)
            if (group && group->IsAlive())
                for (GameObject* c : group->children())
                    if (c->activeSelf() && c->GetComponent<BuffBasic>()) lit = c;
    ZoneLabel* label = nullptr;
    if (lit)
        for (GameObject* c : lit->children())
            if (auto* l = c->GetComponent<ZoneLabel>()) label = l;
    if (ZoneLabel* was = _aimed.get(); was && was != label) was->aimed = false;
    _aimed = label;
    if (!lit) {
        if (_tick) _tick->SetActive(false);
        return;
    }
    const float zoneX = lit->transform.position().x;
    // The step whose launch comes down nearest above the zone, among those made.
    int best = 0;
    float bestGap = 1e9f;
    for (int s = 0; s <= kSteps; ++s) {
        if (!_made[static_cast<std::size_t>(s)]) continue;
        const float gap = std::fabs(_paths[static_cast<std::size_t>(s)].landing.x - zoneX);
        if (gap < bestGap) {
            bestGap = gap;
            best = s;
        }
    }
    if (_tick) {
        // The handle's centre runs along its own area; the bar lives in the
        // fill's, both centred on the gauge.
        RectTransform* handleArea = RectTransform::Of(gauge->handleRect->gameObject()->parent());
        RectTransform* fillArea = RectTransform::Of(_tick->parent());
        const float along = (static_cast<float>(best) / kSteps - 0.5f) * handleArea->rect().width;
        const float width = fillArea->rect().width;
        auto* rect = RectTransform::Of(_tick);
        rect->anchorMin = rect->anchorMax = Vector2{width > 0.f ? 0.5f + along / width : 0.5f, 0.5f};
        _tick->SetActive(true);
    }
    const Path* shown = _showing && gauge ? NearestMade(gauge->value()) : nullptr;
    if (label) label->aimed = shown && std::fabs(shown->landing.x - zoneX) < kAimRoom;
}

void AimingCue::LateUpdate() {
    // The path at the gauge's step first, then every other one in turn from 0,
    // a few physics steps a frame; the hint looks among those made.
    const bool held = gauge && gauge->isDragging();
    const int want = held ? StepOf(gauge->value()) : -1;
    if (want >= 0 && !_made[static_cast<std::size_t>(want)] && _job.step != want) StartJob(want);
    if (_job.step < 0)
        for (int s = 0; s <= kSteps; ++s)
            if (!_made[static_cast<std::size_t>(s)]) {
                StartJob(s);
                break;
            }
    Advance(kStepsPerFrame);
    // At once on the first touch of the gauge, gone when it is let go.
    if (held) {
        if (const Path* path = NearestMade(gauge->value())) Show(*path);
    } else if (_showing) {
        Hide();
    }
    HintLitZone();
}

} // namespace Kestrune::Game
