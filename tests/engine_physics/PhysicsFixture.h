#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/loop/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/RigidBody2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestrune::Testing {

using namespace Kestrune::Engine;

/// One contact callback as a behaviour saw it.
struct ContactEvent {
    long long step;
    std::string receiver; ///< name of the object whose behaviour was called
    std::string kind;     ///< "TriggerEnter", "CollisionStay", ...
    std::string other;    ///< name of the other collider's object
};

/// Writes every contact callback into a shared list, with the physics step it came in.
class ContactRecorder : public Behaviour {
public:
    std::vector<ContactEvent>* log = nullptr;
    void OnTriggerEnter2D(Collider2D* o) override { Add("TriggerEnter", o); }
    void OnTriggerStay2D(Collider2D* o) override { Add("TriggerStay", o); }
    void OnTriggerExit2D(Collider2D* o) override { Add("TriggerExit", o); }
    void OnCollisionEnter2D(Collider2D* o) override { Add("CollisionEnter", o); }
    void OnCollisionStay2D(Collider2D* o) override { Add("CollisionStay", o); }
    void OnCollisionExit2D(Collider2D* o) override { Add("CollisionExit", o); }

private:
    void Add(const char* kind, Collider2D* o) {
        log->push_back({Physics2D::Current()->stepCount(), gameObject()->name, kind, o->gameObject()->name});
    }
};

/// A host that runs exactly one physics step per frame, with its physics world.
class PhysicsTest : public ::testing::Test {
protected:
    static HostConfig OneStepPerFrame() {
        HostConfig c;
        c.fixedFrameSeconds = 0.02;
        c.fixedDeltaTime = 0.02f;
        return c;
    }

    Host host{OneStepPerFrame()};
    Physics2D physics{host};
    std::vector<ContactEvent> events;

    void Steps(int n) {
        const long long target = physics.stepCount() + n;
        for (int guard = 0; physics.stepCount() < target && guard < 4 * n + 4; ++guard) host.RunFrame();
        ASSERT_EQ(physics.stepCount(), target);
    }

    GameObject* Make(const std::string& name, Vector2 at, GameObject* parent = nullptr) {
        GameObject* o = CreateGameObject(name, parent);
        o->transform.localPosition = {at.x, at.y, 0.f};
        return o;
    }

    /// A dynamic ball (body first, then collider).
    GameObject* Ball(const std::string& name, Vector2 at, float radius = 0.25f, GameObject* parent = nullptr) {
        GameObject* o = Make(name, at, parent);
        o->AddComponent<RigidBody2D>();
        o->AddComponent<CircleCollider2D>()->SetRadius(radius);
        return o;
    }

    /// A box without a rigid body: static.
    GameObject* Block(const std::string& name, Vector2 at, Vector2 size, bool trigger = false) {
        GameObject* o = Make(name, at);
        auto* box = o->AddComponent<BoxCollider2D>();
        box->SetSize(size);
        box->SetTrigger(trigger);
        return o;
    }

    ContactRecorder* Record(GameObject* o) {
        auto* r = o->AddComponent<ContactRecorder>();
        r->log = &events;
        return r;
    }

    /// The events one object received, as "kind:other@step".
    std::vector<std::string> Seen(const std::string& receiver) const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.receiver == receiver) out.push_back(e.kind + ":" + e.other + "@" + std::to_string(e.step));
        return out;
    }

    int Count(const std::string& receiver, const std::string& kind) const {
        int n = 0;
        for (const auto& e : events) n += e.receiver == receiver && e.kind == kind;
        return n;
    }
};

} // namespace Kestrune::Testing
