#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <vector>

namespace Kestrune::Engine {
class Collider2D;
class GameObject;
class SpriteRenderer;
} // namespace Kestrune::Engine

namespace Kestrune::Game {

/// The layout change as the player sees it. The rules swap the pin groups at
/// once (the old ones are destroyed in the same frame); this draws the change and
/// keeps what collides in step with what is drawn: a copy of every old pin
/// shrinks away, solid while it is still mostly there, and the new pins come in
/// row by row from the top, fading up to their colours, each solid only once its
/// picture is half in.
class LayoutTransition {
public:
    /// Before the swap: copies of what the old groups show, which go by themselves.
    static void SendOut(const std::vector<Engine::GameObject*>& oldGroups);
    /// After the swap: the new groups' pictures start clear and come in.
    static void BringIn(const std::vector<Engine::GameObject*>& newGroups);
};

/// One picture-only copy of an old pin: shrinks and fades, then goes.
class LayoutGhost : public Engine::Behaviour {
public:
    float delay = 0.f;
    /// The copy's own collider, as solid as the old pin was, taken off once the
    /// picture is more gone than there.
    Engine::Collider2D* solid = nullptr;
    void Start() override;
    void Update() override;

private:
    Engine::SpriteRenderer* _sprite = nullptr;
    Engine::Color _color;
    Engine::Vector3 _scale;
    float _age = 0.f;
};

/// Brings the pictures of new pin groups in: each waits for its row's turn and
/// then fades up to the colour it was made with. It removes itself when done.
class LayoutFadeIn : public Engine::Behaviour {
public:
    struct Item {
        Engine::Ref<Engine::SpriteRenderer> sprite;
        Engine::Color color;
        float delay;
    };
    std::vector<Item> items;
    /// New colliders held out of every contact until their pictures are half in.
    struct Held {
        Engine::Ref<Engine::Collider2D> collider;
        std::uint16_t category, mask;
        float delay;
    };
    std::vector<Held> held;
    void Update() override;

private:
    float _age = 0.f;
};

} // namespace Kestrune::Game
