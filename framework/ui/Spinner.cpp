#include "framework/ui/Spinner.h"

#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/ui/Image.h"
#include "framework/ui/UiKit.h"

#include <algorithm>
#include <cmath>

namespace Kestrune::UiKit {

using namespace Engine;

Spinner* Spinner::Make(GameObject* parent, Vector2 pos, float radius, int count, Color color) {
    const float dot = std::max(14.f, radius * 0.42f);
    GameObject* ring = Node("Spinner", parent, {0.5f, 0.5f}, {radius * 2.f + dot, radius * 2.f + dot}, pos);
    auto* spinner = ring->AddComponent<Spinner>();
    spinner->color = color;
    for (int i = 0; i < count; ++i) {
        const float a = static_cast<float>(i) * 2.f * 3.14159265f / static_cast<float>(count);
        GameObject* d = Node("Dot", ring, {0.5f, 0.5f}, {dot, dot}, {std::sin(a) * radius, std::cos(a) * radius});
        Image* image = AddImage(d, color, GeneratedSprites::Circle);
        image->raycastTarget = false; // shown over a fade that lets every press through
        spinner->dots.push_back(image);
    }
    return spinner;
}

void Spinner::Update() {
    // Real time: a spinner also turns while the game's clock stands (a paused game).
    _elapsed += Time::unscaledDeltaTime();
    if (dots.empty()) return;
    const int n = static_cast<int>(dots.size());
    const int lit = static_cast<int>(_elapsed * 12.f) % n;
    if (lit == _lit) return;
    _lit = lit;
    Redraw(); // it turns over a paused game too
    for (int i = 0; i < n; ++i) {
        const float behind = static_cast<float>((lit - i + n) % n);
        Color c = color;
        c.a = std::max(0.15f, 1.f - behind * (0.85f / static_cast<float>(n)) * 1.6f);
        dots[static_cast<std::size_t>(i)]->SetColor(c);
    }
}

} // namespace Kestrune::UiKit
