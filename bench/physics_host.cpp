// links: kestrune_engine
//
// What the engine's physics layer costs on top of Box2D: one pin field stepped
// through Physics2D (transform sync, write-back, contact dispatch to behaviours)
// and the same field built as a bare b2World, in the same run.
//
// The field: 150 static pins in staggered rows, two walls, a sensor strip below;
// N bullet balls rain through the pins and go back to the top when they reach the
// strip (the engine's balls do it from OnTriggerEnter2D, the bare world from its
// contact listener), so the field stays in a steady state however long it runs.
// Each case is warmed up once, untimed, and kept while its timing runs repeat.
//
//   bench_physics_host --benchmark_min_time=1
//
// At the end a table gives engine/bare time per step for every case. Each
// iteration is one physics step: Physics2D::FixedStep, as the host calls it.

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/platform/Log.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Kestrune::Engine;

constexpr float kDt = 0.02f;
constexpr float kBallRadius = 0.1f;
constexpr float kPinRadius = 0.1f;
constexpr float kHalfWidth = 5.f;
constexpr int kPinRows = 10, kPinCols = 15;
constexpr std::uint16_t kBallCategory = 0x2;
constexpr bool kBullets = false;

// Where ball i starts, and where it goes back to after its g-th trip: a fixed
// function of (i, g), so both worlds respawn alike whatever order they see the
// balls arrive in.
b2Vec2 StartPoint(int i) {
    const int perRow = static_cast<int>((2.f * kHalfWidth - 0.4f) / 0.25f);
    return {-kHalfWidth + 0.2f + 0.25f * static_cast<float>(i % perRow), 12.f + 0.25f * static_cast<float>(i / perRow)};
}
b2Vec2 RespawnPoint(int i, int g) {
    float u = std::fmod(static_cast<float>(i) * 0.6180339f + static_cast<float>(g) * 0.3772f, 1.f);
    float v = std::fmod(static_cast<float>(i) * 0.1347f + static_cast<float>(g) * 0.7071f, 1.f);
    return {-kHalfWidth + 0.2f + u * (2.f * kHalfWidth - 0.4f), 12.f + v * 8.f};
}
b2Vec2 PinPoint(int row, int col) {
    float x = -kHalfWidth + 0.5f + static_cast<float>(col) * 0.62f + (row % 2 ? 0.31f : 0.f);
    return {x, 1.f + static_cast<float>(row) * 1.f};
}

struct WallSpec {
    b2Vec2 center, half;
};
const WallSpec kWalls[] = {{{-kHalfWidth - 0.25f, 15.f}, {0.25f, 20.f}}, {{kHalfWidth + 0.25f, 15.f}, {0.25f, 20.f}}};
const WallSpec kBottom = {{0.f, -1.5f}, {kHalfWidth + 1.f, 0.5f}};

// ---------------------------------------------------------------- engine world

/// The trivial game behaviour of a ball: back to the top from the bottom strip.
class RainBall : public Behaviour {
public:
    int index = 0;
    int trip = 0;
    RigidBody2D* body = nullptr;
    void OnTriggerEnter2D(Collider2D* other) override {
        if (other->tag() != "BottomBorder") return;
        b2Vec2 p = RespawnPoint(index, ++trip);
        transform().SetPosition({p.x, p.y, 0.f});
        body->SetVelocity({0.f, 0.f});
        body->SetAngularVelocity(0.f);
    }
};

struct EngineField {
    static HostConfig Config() {
        HostConfig c;
        c.fixedFrameSeconds = kDt;
        c.fixedDeltaTime = kDt;
        return c;
    }
    Host host{Config()};
    Physics2D physics{host};

    EngineField(int balls, bool ballContacts) {
        GameObject* pins = CreateGameObject("pins");
        for (int r = 0; r < kPinRows; ++r)
            for (int c = 0; c < kPinCols; ++c) {
                GameObject* pin = CreateGameObject("pin", pins);
                b2Vec2 p = PinPoint(r, c);
                pin->transform.localPosition = {p.x, p.y, 0.f};
                pin->AddComponent<CircleCollider2D>()->SetRadius(kPinRadius);
            }
        for (const WallSpec& w : kWalls) Box("wall", w, false);
        Box("bottom", kBottom, true)->tag = "BottomBorder";
        for (int i = 0; i < balls; ++i) {
            GameObject* o = CreateGameObject("ball");
            b2Vec2 p = StartPoint(i);
            o->transform.localPosition = {p.x, p.y, 0.f};
            auto* rb = o->AddComponent<RigidBody2D>();
            rb->SetBullet(kBullets);
            auto* c = o->AddComponent<CircleCollider2D>();
            c->SetRadius(kBallRadius);
            c->SetBounciness(0.3f);
            if (!ballContacts) c->SetCollisionLayers(kBallCategory, static_cast<std::uint16_t>(0xFFFF & ~kBallCategory));
            auto* b = o->AddComponent<RainBall>();
            b->index = i;
            b->body = rb;
        }
    }
    static GameObject* Box(const char* name, const WallSpec& w, bool trigger) {
        GameObject* o = CreateGameObject(name);
        o->transform.localPosition = {w.center.x, w.center.y, 0.f};
        auto* box = o->AddComponent<BoxCollider2D>();
        box->SetSize({2.f * w.half.x, 2.f * w.half.y});
        box->SetTrigger(trigger);
        return o;
    }
    void Step() { physics.FixedStep(kDt); }
};

// ------------------------------------------------------------------ bare world

struct BareField final : b2ContactListener {
    b2World world{b2Vec2(0.f, -9.81f)};
    std::vector<b2Body*> balls;
    std::vector<int> trips;
    std::vector<int> arrived;
    b2Fixture* bottom = nullptr;

    BareField(int n, bool ballContacts) {
        world.SetContactListener(this);
        b2FixtureDef fd;
        fd.density = 1.f;
        fd.friction = 0.4f;
        for (int r = 0; r < kPinRows; ++r)
            for (int c = 0; c < kPinCols; ++c) {
                b2BodyDef bd;
                bd.position = PinPoint(r, c);
                b2CircleShape s;
                s.m_radius = kPinRadius;
                fd.shape = &s;
                world.CreateBody(&bd)->CreateFixture(&fd);
            }
        for (const WallSpec& w : kWalls) Box(w, false);
        bottom = Box(kBottom, true);
        for (int i = 0; i < n; ++i) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.position = StartPoint(i);
            bd.bullet = kBullets;
            bd.angularDamping = 0.05f;
            bd.userData.pointer = static_cast<uintptr_t>(i + 1);
            b2Body* b = world.CreateBody(&bd);
            b2CircleShape s;
            s.m_radius = kBallRadius;
            b2FixtureDef bf;
            bf.shape = &s;
            bf.density = 1.f / (b2_pi * kBallRadius * kBallRadius); // 1 kg, as the engine's default mass
            bf.friction = 0.4f;
            bf.restitution = 0.3f;
            if (!ballContacts) {
                bf.filter.categoryBits = kBallCategory;
                bf.filter.maskBits = static_cast<uint16>(0xFFFF & ~kBallCategory);
            }
            b->CreateFixture(&bf);
            balls.push_back(b);
        }
        trips.assign(static_cast<std::size_t>(n), 0);
    }
    b2Fixture* Box(const WallSpec& w, bool sensor) {
        b2BodyDef bd;
        bd.position = w.center;
        b2PolygonShape s;
        s.SetAsBox(w.half.x, w.half.y);
        b2FixtureDef fd;
        fd.shape = &s;
        fd.density = 1.f;
        fd.friction = 0.4f;
        fd.isSensor = sensor;
        return world.CreateBody(&bd)->CreateFixture(&fd);
    }
    void BeginContact(b2Contact* c) override {
        b2Fixture* a = c->GetFixtureA();
        b2Fixture* b = c->GetFixtureB();
        b2Fixture* ball = a == bottom ? b : b == bottom ? a : nullptr;
        if (ball && ball->GetBody()->GetUserData().pointer) arrived.push_back(static_cast<int>(ball->GetBody()->GetUserData().pointer - 1));
    }
    void Step() {
        world.Step(kDt, 8, 3);
        for (int i : arrived) {
            b2Body* b = balls[static_cast<std::size_t>(i)];
            b->SetTransform(RespawnPoint(i, ++trips[static_cast<std::size_t>(i)]), b->GetAngle());
            b->SetLinearVelocity(b2Vec2_zero);
            b->SetAngularVelocity(0.f);
            b->SetAwake(true);
        }
        arrived.clear();
    }
};

// ------------------------------------------------------------------ cases

/// Steps before timing: long enough for the first balls to have come round.
int WarmUpSteps() {
    const char* env = std::getenv("KESTRUNE_BENCH_WARMUP");
    return env ? std::atoi(env) : 250;
}

// One field lives at a time, kept across the repeated runs of its own case
// (Google Benchmark calls a case several times while it finds the iteration count).
template <class Field>
Field& FieldFor(int n, bool contacts) {
    static std::unique_ptr<Field> field;
    static std::pair<int, bool> key{-1, false};
    if (!field || key != std::pair{n, contacts}) {
        field.reset();
        field = std::make_unique<Field>(n, contacts);
        key = {n, contacts};
        for (int i = 0; i < WarmUpSteps(); ++i) field->Step();
    }
    return *field;
}

template <class Field>
void StepField(benchmark::State& state, int n, bool contacts) {
    Field& field = FieldFor<Field>(n, contacts);
    for (auto _ : state) field.Step();
}

/// Console output as usual, plus the engine/bare table at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            std::string name = r.benchmark_name();
            auto slash = name.find('/');
            std::string kind = name.substr(0, slash), args = name.substr(slash + 1);
            auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.args == args; });
            if (it == rows.end()) it = rows.insert(rows.end(), Row{args});
            (kind == "Engine" ? it->engine : it->bare) = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-24s %12s %12s %8s\n", "balls/ball contacts", "engine ms", "bare ms", "ratio");
        for (const Row& row : rows)
            if (row.engine > 0 && row.bare > 0)
                std::printf("%-24s %12.4f %12.4f %8.3f\n", row.args.c_str(), row.engine, row.bare, row.engine / row.bare);
    }

private:
    struct Row {
        std::string args;
        double engine = 0, bare = 0;
    };
    std::vector<Row> rows;
};

} // namespace

int main(int argc, char** argv) {
    Log::SetMuted(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Engine and bare of one case run next to each other, so that a drift of the
    // machine's speed during the run hits both alike.
    for (bool contacts : {false, true})
        for (int n : {50, 500, 2000}) {
            std::string args = std::to_string(n) + "/" + (contacts ? "contacts" : "no_contacts");
            benchmark::RegisterBenchmark(("Engine/" + args).c_str(), [n, contacts](benchmark::State& s) { StepField<EngineField>(s, n, contacts); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Bare/" + args).c_str(), [n, contacts](benchmark::State& s) { StepField<BareField>(s, n, contacts); })
                ->Unit(benchmark::kMillisecond);
        }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
