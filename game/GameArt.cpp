#include "game/GameArt.h"

#include "engine/platform/HostContext.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace Kestrune::Game {

using namespace Engine;

namespace {

std::shared_ptr<Engine::Sprite> Draw(const char* name, int w, int h,
                                     const std::function<float(float, float)>& coverage) {
    auto tex = Engine::GeneratedSprites::Shape(w, h, coverage);
    tex->name = name;
    auto s = Engine::Sprite::Create(tex, Rect{0.f, 0.f, static_cast<float>(w), static_cast<float>(h)}, {0.5f, 0.5f},
                                    static_cast<float>(w));
    s->name = name;
    return s;
}

// Signed distance to a rounded box centred at (cx, cy) with half sizes hx, hy.
float RoundedBox(float x, float y, float cx, float cy, float hx, float hy, float r) {
    // Measured from the box shrunk by r. For half sizes 32 and r 20, the middle of a side gives
    // -12 and 20, so 20 - 20 = 0, on the outline; the centre gives -12 - 20 = -32.
    const float qx = std::fabs(x - cx) - (hx - r), qy = std::fabs(y - cy) - (hy - r);
    const float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f));
    return outside + std::min(std::max(qx, qy), 0.f) - r;
}

// Coverage of a point by a triangle (a, b, c), with a pixel of soft edge.
float Triangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
    auto edge = [x, y](float x0, float y0, float x1, float y1) {
        const float dx = x1 - x0, dy = y1 - y0;
        // Dividing the cross product by the edge's length makes it a distance in pixels, so two
        // corners must not coincide.
        return ((y - y0) * dx - (x - x0) * dy) / std::hypot(dx, dy); // > 0 inside, for these corners' order
    };
    // The nearest edge decides: a point on it gets 0.5, one half a pixel further in gets 1.
    const float d = std::min({edge(ax, ay, bx, by), edge(bx, by, cx, cy), edge(cx, cy, ax, ay)});
    return std::clamp(d + 0.5f, 0.f, 1.f);
}

constexpr const char* kVideoIcon = "VideoIcon";
constexpr const char* kPauseIcon = "PauseIcon";

// Once per environment, like the sprite cache the pictures go into.
struct Registered {
    bool done = false;
};
constinit ContextLocal<Registered, ContextScope::Environment> gRegistered;

void RegisterOnce() {
    bool& done = gRegistered.Get().done;
    if (done) return;
    done = true;
    GeneratedSprites::Register(kVideoIcon, Draw(kVideoIcon, 128, 96, [](float x, float y) {
                                   const float body =
                                       std::clamp(0.5f - RoundedBox(x, y, 64.f, 48.f, 62.f, 46.f, 16.f), 0.f, 1.f);
                                   // The triangle points right (and is the same upside down).
                                   const float play = Triangle(x, y, 50.f, 24.f, 88.f, 48.f, 50.f, 72.f);
                                   return body * (1.f - play);
                               }));
    GeneratedSprites::Register(kPauseIcon, Draw(kPauseIcon, 64, 64, [](float x, float y) {
                                   const float left = 0.5f - RoundedBox(x, y, 22.f, 32.f, 8.f, 26.f, 3.f);
                                   const float right = 0.5f - RoundedBox(x, y, 42.f, 32.f, 8.f, 26.f, 3.f);
                                   return std::max(left, right);
                               }));
}

} // namespace

const char* GameArt::VideoIcon() {
    RegisterOnce();
    return kVideoIcon;
}

const char* GameArt::PauseIcon() {
    RegisterOnce();
    return kPauseIcon;
}

} // namespace Kestrune::Game
