#pragma once
#include "engine/platform/HostContext.h"
#include "engine/core/Math.h"
#include "engine/core/Prefab.h"
#include "engine/sequence/Sequence.h"

#include <string>
#include <vector>

namespace Kestrune::Engine {
class TextRenderer;
}

namespace Kestrune::Game {

/// Spawns the floating texts ("+1") as its own children.
class TextManager : public Engine::Behaviour {
public:
    static inline Engine::ContextValue<TextManager*> instance; ///< per host (see Engine::HostContext)
    const Engine::Prefab* textPref = nullptr;

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void FloatingText(Engine::Vector2 Pos, const std::string& txt);
};

/// A floating text: rises along its up axis, fades, and goes after 0.8 s.
class TextPref : public Engine::Behaviour {
public:
    Engine::TextRenderer* text = nullptr;
    float moveSpeed = 0.2f;
    float alphaSpeed = 1.f;

    void Start() override;
    void Update() override;

private:
    void DestroyText();
    Engine::Color alpha;
};

/// The process's particle-effect manager: the first one created serves the whole
/// process; the copies that come with reloaded scenes remove themselves.
class PSManager : public Engine::Behaviour {
public:
    static inline Engine::ContextValue<Engine::Ref<PSManager>> instance; ///< per host (see Engine::HostContext)
    std::vector<const Engine::Prefab*> ps;

    void Awake() override;
    void CreatePS(Engine::Vector3 Pos, int index);

private:
    Engine::Sequence PSOff(Engine::Ref<Engine::GameObject> copy);
};

} // namespace Kestrune::Game
