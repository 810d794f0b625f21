/*
 * Draws simple white shapes into textures by evaluating a coverage formula at each pixel centre,
 * and hands them out as shared sprites by name. Get looks in the current environment's cache first
 * and on a miss runs the matching generator with fixed sizes. Each generator passes its formula to
 * Shape for the texture, then to Finish for the sprite. Calling a generator directly bypasses the
 * cache, so it builds a new sprite each time.
 */
#include "engine/render/GeneratedSprites.h"

#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace Kestrune::Engine {

namespace {
// Per environment: a texture keeps renderer-side copies of itself, so one shared
// by hosts on two threads would be changed from both.
struct SpriteCache {
    std::map<std::string, std::shared_ptr<Sprite>> sprites;
};
constinit ContextLocal<SpriteCache, ContextScope::Environment> gCache;
std::map<std::string, std::shared_ptr<Sprite>>& Cache() { return gCache.Get().sprites; }

std::shared_ptr<Sprite> Finish(std::shared_ptr<Texture2D> tex, const std::string& name, SpriteBorder border = {}) {
    tex->name = name;
    const float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
    auto s = Sprite::Create(tex, Rect{0.f, 0.f, w, h}, {0.5f, 0.5f}, w, border);
    s->name = name;
    return s;
}

// One `c` serves as both centre coordinates, so this only suits square textures.
float Distance(float x, float y, float c) { return std::sqrt((x - c) * (x - c) + (y - c) * (y - c)); }

// Signed distance to a rounded square centred in a `half` * 2 texture, with corners of `rad`.
float RoundedSquare(float x, float y, float half, float rad) {
    // Negative inside, zero on the edge. With half 32 and rad 20, the point (64, 32) gives qx = 20
    // and qy = -12, so the result is 20 + 0 - 20 = 0; the centre gives -32.
    const float qx = std::fabs(x - half) - (half - rad), qy = std::fabs(y - half) - (half - rad);
    const float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f));
    return outside + std::min(std::max(qx, qy), 0.f) - rad;
}
} // namespace

std::shared_ptr<Sprite> GeneratedSprites::MakeCircle(int d) {
    d = std::max(d, 2);
    // The half-pixel inset makes the ramp end at the texture's border: for d = 128, alpha is full
    // up to distance 63 and reaches 0 at 64.
    const float c = static_cast<float>(d) * 0.5f, r = c - 0.5f;
    // One pixel of ramp at the rim: the anti-aliased edge.
    return Finish(Shape(d, d, [=](float x, float y) { return r - Distance(x, y, c) + 0.5f; }), Circle);
}

std::shared_ptr<Sprite> GeneratedSprites::MakeRing(int d, float thickness) {
    d = std::max(d, 4);
    const float c = static_cast<float>(d) * 0.5f, outer = c - 0.5f;
    // Thickness is a fraction of the diameter: 0.12 of 128 is 15.36 pixels, so the inner radius is
    // 63.5 - 15.36 = 48.14.
    const float inner = std::max(outer - std::max(thickness, 0.01f) * static_cast<float>(d), 0.f);
    return Finish(Shape(d, d,
                        [=](float x, float y) {
                            const float dist = Distance(x, y, c);
                            return std::min(outer - dist + 0.5f, dist - inner + 0.5f);
                        }),
                  Ring);
}

std::shared_ptr<Sprite> GeneratedSprites::MakeRoundedRect(int size, int radius) {
    size = std::max(size, 4);
    radius = std::clamp(radius, 1, size / 2);
    const float half = static_cast<float>(size) * 0.5f, rad = static_cast<float>(radius);
    auto tex = Shape(size, size, [=](float x, float y) { return 0.5f - RoundedSquare(x, y, half, rad); });
    // The border equals the corner radius, so the curved parts lie wholly inside the corner
    // slices.
    return Finish(tex, RoundedRect, SpriteBorder{rad, rad, rad, rad});
}

std::shared_ptr<Sprite> GeneratedSprites::MakeRoundedOutline(int size, int radius, float thickness) {
    size = std::max(size, 4);
    radius = std::clamp(radius, 1, size / 2);
    const float half = static_cast<float>(size) * 0.5f, rad = static_cast<float>(radius);
    auto tex = Shape(size, size, [=](float x, float y) {
        const float d = RoundedSquare(x, y, half, rad);
        // Thickness is in pixels here, unlike MakeRing. At 5.5, alpha is full for d from -0.5 to
        // -4.5 and falls to 0 at -5.5.
        return std::min(0.5f - d, d + thickness);
    });
    return Finish(tex, RoundedOutline, SpriteBorder{rad, rad, rad, rad});
}

std::shared_ptr<Sprite> GeneratedSprites::MakeGlow(int d) {
    d = std::max(d, 4);
    const float c = static_cast<float>(d) * 0.5f;
    return Finish(Shape(d, d,
                        [=](float x, float y) {
                            // The clamp must come before squaring: corners lie farther than `c`
                            // from the centre, and their negative values would square to visible
                            // alpha. Halfway out, alpha is 0.25.
                            const float t = std::clamp(1.f - Distance(x, y, c) / c, 0.f, 1.f);
                            return t * t;
                        }),
                  Glow);
}

std::shared_ptr<Sprite> GeneratedSprites::MakeSquare(int size) {
    size = std::max(size, 1);
    return Finish(Shape(size, size, [](float, float) { return 1.f; }), Square);
}

std::shared_ptr<Sprite> GeneratedSprites::Get(const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::shared_ptr<Sprite> made;
    if (name == Circle)
        made = MakeCircle(128);
    else if (name == Ring)
        made = MakeRing(128, 0.12f);
    else if (name == RoundedRect)
        made = MakeRoundedRect(64, 20);
    else if (name == RoundedOutline)
        made = MakeRoundedOutline(64, 20, 5.5f);
    else if (name == Glow)
        made = MakeGlow(128);
    else if (name == Square)
        made = MakeSquare(4);
    if (!made) {
        // A failed name is not cached, so each further request logs again, and registering the
        // name later still works.
        Log::Error("[GeneratedSprites.Get] no sprite named " + name);
        return nullptr;
    }
    cache[name] = made;
    return made;
}

// A sprite that already has a name keeps it, even if it differs from the key. A null sprite is
// stored too, and Get then returns null for that name without logging.
void GeneratedSprites::Register(const std::string& name, std::shared_ptr<Sprite> sprite) {
    if (sprite && sprite->name.empty()) sprite->name = name;
    Cache()[name] = std::move(sprite);
}

void GeneratedSprites::Prewarm() {
    // Going through Get keeps any sprite registered earlier under one of these names.
    for (const char* name : {Circle, Ring, RoundedRect, Glow, Square}) Get(name);
}

std::shared_ptr<Texture2D> GeneratedSprites::Shape(int w, int h, const std::function<float(float, float)>& coverage) {
    auto tex = std::make_shared<Texture2D>(w, h, TextureFormat::RGBA32);
    std::vector<Color> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                Color{1.f, 1.f, 1.f,
                      std::clamp(coverage(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), 0.f, 1.f)};
    tex->SetPixels(std::move(px));
    tex->wrapMode = TextureWrapMode::Clamp;
    tex->filterMode = FilterMode::Bilinear;
    return tex;
}

} // namespace Kestrune::Engine
