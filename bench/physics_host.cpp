// links: kestrune_engine kestrune_box2d
//
// What the engine's physics layer costs on top of Box2D: one pin field stepped
// through Physics2D (transform sync, write-back, contact dispatch to behaviours)
// and the same field built as a bare b2World, in the same run.
//
// The field: 150 static pins in staggered rows, two walls, a sensor strip below;
// N balls rain through the pins and go back to the top when they reach the
// strip (the engine's balls do it from OnTriggerEnter2D, the bare world from its
// contact listener), so the field stays in a steady state however long it runs.
// Each case is warmed up once, untimed (250 steps, or KESTRUNE_BENCH_WARMUP), and
// kept while its timing runs repeat. The whole run takes a minute or two:
//
//   bench_physics_host --benchmark_min_time=2
//
// Each iteration is a short run of physics steps of each field: Physics2D::FixedStep,
// as the host calls it, against b2World::Step plus the bare world's own respawns.
// The counters engine_ms and bare_ms are the mean step times, ratio their quotient;
// diverged counts balls whose place differs between the two fields (0 expected).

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
#include <chrono>
#include <cmath>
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

struct WallBox {
    b2Vec2 center, half;
};
const WallBox kWalls[] = {{{-kHalfWidth - 0.25f, 15.f}, {0.25f, 20.f}}, {{kHalfWidth + 0.25f, 15.f}, {0.25f, 20.f}}};
const WallBox kBottom = {{0.f, -1.5f}, {kHalfWidth + 1.f, 0.5f}};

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
    std::vector<GameObject*> balls;

    EngineField(int count, bool ballContacts, bool bullets) {
        // Built as a scene is: every component set up before any body is made.
        host.world().BeginBuild();
        GameObject* pins = CreateGameObject("pins");
        for (int r = 0; r < kPinRows; ++r)
            for (int c = 0; c < kPinCols; ++c) {
                GameObject* pin = CreateGameObject("pin", pins);
                b2Vec2 p = PinPoint(r, c);
                pin->transform.localPosition = {p.x, p.y, 0.f};
                pin->AddComponent<CircleCollider2D>()->SetRadius(kPinRadius);
            }
        for (const WallBox& w : kWalls) Box("wall", w, false);
        Box("bottom", kBottom, true)->tag = "BottomBorder";
        for (int i = 0; i < count; ++i) {
            GameObject* o = CreateGameObject("ball");
            b2Vec2 p = StartPoint(i);
            o->transform.localPosition = {p.x, p.y, 0.f};
            auto* rb = o->AddComponent<RigidBody2D>();
            rb->SetBullet(bullets);
            auto* c = o->AddComponent<CircleCollider2D>();
            c->SetRadius(kBallRadius);
            c->SetBounciness(0.3f);
            if (!ballContacts)
                c->SetCollisionLayers(kBallCategory, static_cast<std::uint16_t>(0xFFFF & ~kBallCategory));
            auto* b = o->AddComponent<RainBall>();
            b->index = i;
            b->body = rb;
            balls.push_back(o);
        }
        host.world().EndBuild();
    }
    static GameObject* Box(const char* name, const WallBox& w, bool trigger) {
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

    BareField(int n, bool ballContacts, bool bullets) {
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
        for (const WallBox& w : kWalls) Box(w, false);
        bottom = Box(kBottom, true);
        for (int i = 0; i < n; ++i) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.position = StartPoint(i);
            bd.bullet = bullets;
            bd.angularDamping = 0.05f;
            bd.userData.pointer = static_cast<uintptr_t>(i + 1);
            b2Body* b = world.CreateBody(&bd);
            b2CircleShape s;
            s.m_radius = kBallRadius;
            b2FixtureDef bf;
            bf.shape = &s;
            bf.density = 1.f;
            bf.friction = 0.4f;
            bf.restitution = 0.3f;
            if (!ballContacts) {
                bf.filter.categoryBits = kBallCategory;
                bf.filter.maskBits = static_cast<uint16>(0xFFFF & ~kBallCategory);
            }
            b->CreateFixture(&bf);
            // 1 kg, the engine's default mass, set the way the engine sets it.
            b2MassData md;
            b->GetMassData(&md);
            md.I *= 1.f / md.mass;
            md.mass = 1.f;
            b->SetMassData(&md);
            balls.push_back(b);
        }
        trips.assign(static_cast<std::size_t>(n), 0);
    }
    b2Fixture* Box(const WallBox& w, bool sensor) {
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
        if (ball && ball->GetBody()->GetUserData().pointer)
            arrived.push_back(static_cast<int>(ball->GetBody()->GetUserData().pointer - 1));
    }
    void Step() {
        world.Step(kDt, 8, 3);
        // In body order, as the engine moves the bodies whose transforms changed.
        std::sort(arrived.begin(), arrived.end());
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

struct Case {
    int balls;
    bool contacts;
    bool bullets;
    bool operator==(const Case&) const = default;
};

// One field of each kind lives at a time, kept across the repeated runs of its own
// case (Google Benchmark calls a case several times while it finds the iteration
// count).
template <class Field>
Field& FieldFor(const Case& c) {
    static std::unique_ptr<Field> field;
    static Case key{-1, false, false};
    if (!field || !(key == c)) {
        field.reset();
        field = std::make_unique<Field>(c.balls, c.contacts, c.bullets);
        key = c;
        for (int i = 0; i < WarmUpSteps(); ++i) field->Step();
    }
    return *field;
}

/// One iteration steps both fields by the same short run of steps, the bare one
/// and the engine's in turns, each run timed on its own. Built and warmed alike,
/// the two fields follow the same trajectory step for step (Box2D is
/// deterministic and the engine feeds it the same bodies in the same order; the
/// "diverged" counter checks it), so both timings cover the same work, and a
/// change of machine load hits both alike. Runs of several steps keep each
/// field's data in the caches as it would be with one world in a game.
int RunLength(int balls) { return std::clamp(2500 / balls, 4, 50); }

void Lockstep(benchmark::State& state, Case c) {
    BareField& bare = FieldFor<BareField>(c);
    EngineField& engine = FieldFor<EngineField>(c);
    using Clock = std::chrono::steady_clock;
    Clock::duration engineTime{}, bareTime{};
    const int run = RunLength(c.balls);
    bool engineFirst = false;
    for (auto _ : state) {
        // Alternate who goes first, so neither always follows the other's misses.
        engineFirst = !engineFirst;
        for (int k = 0; k < 2; ++k) {
            const bool runEngine = (k == 0) == engineFirst;
            auto t0 = Clock::now();
            for (int i = 0; i < run; ++i) {
                if (runEngine)
                    engine.Step();
                else
                    bare.Step();
            }
            (runEngine ? engineTime : bareTime) += Clock::now() - t0;
        }
    }
    const double steps = static_cast<double>(state.iterations()) * run;
    const double e = std::chrono::duration<double, std::milli>(engineTime).count() / steps;
    const double b = std::chrono::duration<double, std::milli>(bareTime).count() / steps;
    state.counters["engine_ms"] = e;
    state.counters["bare_ms"] = b;
    state.counters["ratio"] = b > 0 ? e / b : 0;
    // The claim above, checked: balls whose place differs between the fields.
    int diverged = 0;
    for (std::size_t i = 0; i < bare.balls.size(); ++i) {
        b2Vec2 p = bare.balls[i]->GetPosition();
        Vector3 q = engine.balls[i]->transform.position();
        diverged += p.x != q.x || p.y != q.y;
    }
    state.counters["diverged"] = diverged;
}

} // namespace

int main(int argc, char** argv) {
    Log::SetMuted(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Balls are plain dynamic bodies (Box2D's continuous collision against the
    // static field); bullets, which also sweep against each other, cost many
    // times more once the rain is dense and are measured at the smaller counts.
    const Case cases[] = {{50, false, false}, {500, false, false}, {2000, false, false}, {50, true, false},
                          {500, true, false}, {2000, true, false}, {50, true, true},     {500, true, true}};
    for (const Case& c : cases) {
        std::string name = "Lockstep/" + std::to_string(c.balls) +
                           (c.contacts ? "/ball_contacts" : "/no_ball_contacts") + (c.bullets ? "/bullets" : "");
        benchmark::RegisterBenchmark(name.c_str(), [c](benchmark::State& s) {
            Lockstep(s, c);
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
