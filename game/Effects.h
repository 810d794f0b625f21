#pragma once
#include "engine/core/Math.h"
#include "engine/core/Prefab.h"
#include "engine/platform/HostContext.h"
#include "engine/sequence/Sequence.h"

#include <string>
#include <vector>

namespace Kestrune::Engine {
class SpriteRenderer;
class TextRenderer;
} // namespace Kestrune::Engine

namespace Kestrune::Game {

/// Spawns the floating texts ("+1") as its own children. Texts that come close
/// together in time and place are spread sideways and upwards, so each one reads.
class TextManager : public Engine::Behaviour {
public:
    static inline Engine::ContextValue<TextManager*> instance; ///< per host (see Engine::HostContext)
    const Engine::Prefab* textPref = nullptr;

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
    /// The text made, so a caller may make it larger (TextPref::size) or recolour it.
    Engine::GameObject* FloatingText(Engine::Vector2 Pos, const std::string& txt);

    /// Where the n-th of several texts that came together goes, from the place
    /// of the first (0: there).
    static Engine::Vector2 SpreadOffset(int n);

private:
    struct Recent {
        double time;
        Engine::Vector2 pos;
    };
    std::vector<Recent> _recent;
};

/// A floating text: pops in, rises along its up axis, holds, then fades, and goes
/// after `lifetime` seconds. Its badge (a dark oval under it) fades with it.
class TextPref : public Engine::Behaviour {
public:
    Engine::TextRenderer* text = nullptr;
    float moveSpeed = 1.6f;
    float alphaSpeed = 1.f;
    float lifetime = 0.9f;
    /// Scale at full size (a combo's texts grow).
    float size = 1.f;

    void Start() override;
    void Update() override;

private:
    void DestroyText();
    Engine::Color alpha;
    Engine::SpriteRenderer* _badge = nullptr;
    Engine::Color _badgeColor;
    float _age = 0.f;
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

/// A ring that widens and fades where a ball was lost, under the exit's sparks.
class ExitFlash : public Engine::Behaviour {
public:
    void Start() override;
    void Update() override;

private:
    Engine::SpriteRenderer* _ring = nullptr;
    float _age = 0.f;
};

/// The floating-text template: "+1" in bold white on a dark badge, above the field.
Engine::Prefab MakeFloatingTextPrefab();
/// The exit effect: a burst of bright sparks and a widening ring.
Engine::Prefab MakeBallOutEffectPrefab();

} // namespace Kestrune::Game
