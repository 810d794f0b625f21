#pragma once
// A seeded bot game played headless, and a hash of everything it is made of:
// every object's name, activation and transform, every body's velocity, the game
// manager's counters, the clock and the random generator's next draw.
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/loop/Time.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Random.h"
#include "game/GameManager.h"
#include "game/GameRuntime.h"
#include "game/GameScene.h"
#include "support/TempDir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kestrune::Game::Testing {

class StateHash {
public:
    template <class T>
    void Mix(const T& value) {
        const auto* p = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof(T); ++i) _h = (_h ^ p[i]) * 1099511628211ull;
    }
    void Mix(const std::string& text) {
        Mix(text.size());
        for (char c : text) Mix(c);
    }
    std::uint64_t value() const { return _h; }

private:
    std::uint64_t _h = 1469598103934665603ull;
};

inline void MixObject(StateHash& h, const Engine::GameObject& o) {
    h.Mix(o.name);
    h.Mix(o.activeSelf());
    const Engine::Transform& t = o.transform;
    h.Mix(t.localPosition.x);
    h.Mix(t.localPosition.y);
    h.Mix(t.localPosition.z);
    h.Mix(t.localRotation);
    h.Mix(t.localScale.x);
    h.Mix(t.localScale.y);
    for (const auto& c : o.components()) {
        if (!c->IsAlive()) continue;
        if (auto* rb = dynamic_cast<const Engine::RigidBody2D*>(c.get())) {
            const Engine::Vector2 v = rb->velocity();
            h.Mix(v.x);
            h.Mix(v.y);
            h.Mix(rb->angularVelocity());
        }
    }
    h.Mix(o.children().size());
    for (const Engine::GameObject* child : o.children()) MixObject(h, *child);
}

/// The state of the running host's game, as one number.
inline std::uint64_t HashOfGame() {
    StateHash h;
    h.Mix(Engine::Time::frameCount());
    h.Mix(Engine::Time::timeAsDouble());
    std::mt19937 next = Engine::Random::Generator(); // a copy: the game's draws stay as they are
    h.Mix(next());
    const auto roots = Engine::World::Current().Roots();
    h.Mix(roots.size());
    for (const Engine::GameObject* root : roots) MixObject(h, *root);
    if (GameManager* gm = GameManager::instance) {
        h.Mix(gm->point);
        h.Mix(gm->curBall);
        h.Mix(gm->playball);
        h.Mix(gm->isGameStart);
    }
    return h.value();
}

/// What one run gives: the hash every `every` frames and the final counters.
struct Outcome {
    std::vector<std::uint64_t> hashes;
    int point = 0;
    int games = 0;
    int balls = 0;
    bool operator==(const Outcome&) const = default;
};

/// Plays `frames` frames of the bot at `gauge` with `seed`, in an environment of
/// its own (data folder, services, profile), on the calling thread.
inline Outcome PlaySeededGame(std::uint32_t seed, float gauge, long long frames, int every) {
    Kestrune::Testing::TempDir folder; // outlives the environment, whose services write into it as they go
    Outcome out;
    Engine::HostContext environment;
    {
        Engine::HostContext::Bind bind(environment);
        Engine::Paths::SetPersistentDataPath(folder.path());
        RunConfig rc;
        rc.headless = true;
        rc.canRender = false;
        rc.seed = seed;
        rc.bot = true;
        rc.botGauge = gauge;
        rc.games = 1000; // keep playing (continue, retry) for the whole span
        GameRuntime runtime(rc);
        runtime.Start(kGameSceneIndex);
        for (long long f = 1; f <= frames; ++f) {
            runtime.host().RunFrame();
            if (f % every == 0) out.hashes.push_back(HashOfGame());
        }
        const RunResult r = runtime.Result();
        out.point = r.point;
        out.games = r.games;
        out.balls = r.balls;
    }
    return out;
}

} // namespace Kestrune::Game::Testing
