#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

namespace Kestrune::Engine {
class GameObject;
class Image;
} // namespace Kestrune::Engine

namespace Kestrune::UiKit {

/// A ring of dots that turns: something is on its way.
class Spinner : public Engine::Behaviour {
public:
    std::vector<Engine::Image*> dots;
    Engine::Color color = Engine::Color::White();

    /// `count` dots on a circle of `radius` reference pixels under `parent`.
    static Spinner* Make(Engine::GameObject* parent, Engine::Vector2 pos, float radius, int count, Engine::Color color);
    void Update() override;

private:
    float _elapsed = 0.f;
    int _lit = -1;
};

} // namespace Kestrune::UiKit
