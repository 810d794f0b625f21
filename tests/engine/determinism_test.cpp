// Two headless runs with the same seed and the same input script give the same
// frames: a small scene that leans on Random, Input, sequences and delayed calls,
// hashed frame by frame.
#include "EngineFixture.h"

#include "engine/platform/Input.h"
#include "engine/platform/Random.h"

#include <cstring>

namespace Kestrune::Engine::Testing {
namespace {

// Drifts by its velocity, loses upward speed in the fixed step and turns sideways at random
// intervals until its random lifetime ends. Movers draw from one Random, so a change in the order
// of their calls shifts the values that follow.
class Mover : public Behaviour {
public:
    Vector2 velocity;
    void Start() override {
        // Braces fix the order of the two draws, x before y; plain function arguments could be
        // evaluated in either order.
        velocity = {Random::Range(-1.f, 1.f), Random::Range(0.5f, 2.f)};
        StartSequence(Turn());
        Invoke("fade", Random::Range(0.5f, 3.f), [this] { Destroy(gameObject()); });
    }
    void Update() override { transform().Translate(Vector3(velocity * Time::deltaTime())); }
    void FixedUpdate() override { velocity.y -= 0.5f * Time::fixedDeltaTime(); }

    Sequence Turn() {
        for (;;) {
            co_await Wait::Seconds{Random::Range(0.1f, 0.5f)};
            // The sign flips and the size is scaled: 0.8 with a factor of 1.5 becomes -1.2.
            velocity.x = -velocity.x * Random::Range(0.5f, 1.5f);
        }
    }
};

class Spawner : public Behaviour {
public:
    void Update() override {
        // Short-circuiting makes the number of draws depend on the input: none on the press frame
        // or with the pointer up, one on each other held frame.
        bool spawn = Input::GetPointerDown() || (Input::GetPointerHeld() && Random::Range(0, 6) == 0);
        if (!spawn) return;
        GameObject* o = CreateGameObject("mover");
        Vector2 p = Input::pointerPosition();
        o->transform.SetPosition({p.x / 100.f + Random::Range(-0.1f, 0.1f), p.y / 100.f, 0.f});
        // Added in the middle of a frame, so Start, with its draws for speed and lifetime, waits
        // for the next frame.
        o->AddComponent<Mover>();
    }
};

/// Hashes the scene after every frame: object count, each position, the pointer.
class FrameHasher : public HostSystem {
public:
    std::vector<std::uint64_t> hashes;
    std::size_t mostObjects = 0;
    void EndFrame() override {
        std::uint64_t h = 1469598103934665603ull;
        // Each byte is folded in before the multiplication, so the order of the data counts as
        // well as its content.
        auto mix = [&h](const void* data, std::size_t n) {
            auto* p = static_cast<const unsigned char*>(data);
            for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
        };
        auto roots = World::Current().Roots();
        std::size_t count = roots.size();
        // The spawner is a root too, so it is part of this count.
        mostObjects = std::max(mostObjects, count);
        mix(&count, sizeof count);
        for (GameObject* o : roots) {
            Vector3 pos = o->transform.position();
            mix(&pos.x, sizeof pos.x);
            mix(&pos.y, sizeof pos.y);
        }
        Vector2 pointer = Input::pointerPosition();
        mix(&pointer, sizeof pointer);
        hashes.push_back(h);
    }
};

std::vector<std::uint64_t> HeadlessRun(std::uint32_t seed, std::size_t* mostObjects = nullptr) {
    HostConfig config;
    config.seed = seed;
    Host host(config);
    FrameHasher hasher;
    host.AddSystem(&hasher);
    // Two drags, frames 10 to 40 and 100 to 180; between and after them nothing spawns.
    Input::ScriptPress(10, {100.f, 900.f});
    Input::ScriptMove(25, {300.f, 800.f});
    Input::ScriptRelease(40, {300.f, 800.f});
    Input::ScriptPress(100, {540.f, 1500.f});
    Input::ScriptMove(150, {20.f, 1500.f});
    Input::ScriptRelease(180, {20.f, 1500.f});
    CreateGameObject("spawner")->AddComponent<Spawner>();
    host.Run(300);
    // The hasher is declared after the host and so dies first; removing it keeps the host from
    // holding a dead pointer during its own teardown.
    host.RemoveSystem(&hasher);
    if (mostObjects) *mostObjects = hasher.mostObjects;
    return hasher.hashes;
}

TEST(Determinism, SameSeedAndInputGiveTheSameFrames) {
    LogCapture quiet;
    TempDir data;
    Paths::SetPersistentDataPath(data.path());
    std::size_t mostObjects = 0;
    auto first = HeadlessRun(1, &mostObjects);
    auto second = HeadlessRun(1);
    ASSERT_EQ(first.size(), 300u);
    EXPECT_GE(mostObjects, 5u); // the scene did spawn and move things
    // Comparing element by element names the first frame that differs.
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "runs part at frame " << i;
    // The hash does see what Random decides.
    EXPECT_NE(HeadlessRun(2), first);
    EXPECT_TRUE(quiet.Lines().empty());
}

} // namespace
} // namespace Kestrune::Engine::Testing
