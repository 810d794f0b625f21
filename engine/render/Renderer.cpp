/*
 * Holds what the renderers have in common, leaving binding, reading and filling pixels to each
 * backend. Sprites and texts both become a source rectangle and a quad handed to DrawTexture, with
 * text glyphs cached between frames and swept in BeginFrame. SetTarget asks the backend to bind
 * and falls back to the screen if it cannot. Pixel rectangles for drawing count y downward while
 * texture rectangles count it upward, so DrawSprite and ReadPixels flip rows on the way.
 */
#include "engine/render/Renderer.h"

#include "engine/loop/Time.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextTexture.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>

namespace Kestrune::Engine {

namespace {
// Renderers (and the render systems above them) serve every host made in their
// environment: a test program keeps one for all its hosts.
struct LiveList {
    std::vector<Renderer*> renderers;
};
constinit ContextLocal<LiveList, ContextScope::Environment> gLive;
std::vector<Renderer*>& LiveRenderers() { return gLive.Get().renderers; }
std::uint64_t NextRendererId() {
    // One counter serves all environments; being atomic, it gives different ids even to renderers
    // made on different threads.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}
bool Near(float a, float b) { return std::fabs(a - b) < 1e-3f; }
} // namespace

/// Glyphs of overlay texts, kept while they are drawn and dropped a few seconds
/// after their last use.
struct Renderer::TextCache {
    struct Entry {
        TextTexture glyphs;
        long long lastFrame = 0;
    };
    std::unordered_map<std::string, Entry> entries;
    long long lastSweep = 0;
};

Renderer::Renderer() : _id(NextRendererId()), _textCache(std::make_unique<TextCache>()) {
    LiveRenderers().push_back(this);
}

Renderer::~Renderer() { std::erase(LiveRenderers(), this); }

Renderer* Renderer::Current() { return LiveRenderers().empty() ? nullptr : LiveRenderers().back(); }

bool Renderer::IsLive(std::uint64_t id) {
    for (Renderer* r : LiveRenderers())
        if (r->_id == id) return true;
    return false;
}

// RasterRenderer's destructor calls this itself, so the cached glyph textures go while the backend
// still exists; the base destructor runs only after the derived part is gone.
void Renderer::ReleaseCaches() {
    if (_textCache) _textCache->entries.clear();
}

void Renderer::BeginFrame() {
    SetTarget(nullptr);
    const long long frame = Time::frameCount();
    // Sweeps at most once per 60 frames and drops texts unused for more than 180. A text last
    // drawn in frame 100 survives a sweep at 240 (140 frames) and goes at 300 (200 frames).
    if (frame - _textCache->lastSweep >= 60) {
        _textCache->lastSweep = frame;
        std::erase_if(_textCache->entries, [frame](const auto& e) { return frame - e.second.lastFrame > 180; });
    }
}

void Renderer::SetTarget(RenderTexture* target) {
    if (target && !BindTarget(target)) {
        Log::Error("[Renderer.SetTarget] the render texture cannot be used; drawing to the screen");
        target = nullptr;
    }
    // Also reached when the bind above failed, so the backend and _target agree on the screen.
    if (!target) BindTarget(nullptr);
    _target = target;
}

int Renderer::targetWidth() const { return _target ? _target->width() : _width; }
int Renderer::targetHeight() const { return _target ? _target->height() : _height; }

// Corners run bottom left, top left, top right, bottom right, as DrawSprite builds them, and may
// be off by less than a thousandth of a pixel. Mirrored quads pass too.
bool Renderer::IsAxisAligned(const Quad& q) {
    // The picture's own edges must follow the axes (a quarter turn does not count).
    return Near(q[0].x, q[1].x) && Near(q[2].x, q[3].x) && Near(q[1].y, q[2].y) && Near(q[0].y, q[3].y);
}

bool Renderer::IsFinite(const Quad& q) {
    for (const Vector2& p : q)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

void Renderer::DrawSprite(const Sprite& sprite, const Rect& px, Color tint) {
    if (!sprite.texture) return;
    const float th = static_cast<float>(sprite.texture->height());
    // Turns the sprite's bottom-up y into one from the top: in a texture 100 high, a sprite at y
    // 10 with height 30 starts at row 60.
    Rect source{sprite.rect.x, th - sprite.rect.y - sprite.rect.height, sprite.rect.width, sprite.rect.height};
    Quad q{Vector2{px.x, px.y + px.height}, Vector2{px.x, px.y}, Vector2{px.x + px.width, px.y},
           Vector2{px.x + px.width, px.y + px.height}};
    DrawTexture(*sprite.texture, source, q, tint);
}

void Renderer::DrawText(std::string_view text, const Rect& px, int pixelSize, Color color, TextAnchor anchor,
                        bool bold) {
    if (text.empty() || pixelSize <= 0) return;
    // The key holds what shapes the glyph picture. Colour is left out because it is applied as a
    // tint, so one entry serves every colour. The width is cut to whole pixels, so 120.2 and 120.7
    // share an entry.
    std::string key = std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(static_cast<int>(px.width)) +
                      ":" + std::to_string(static_cast<int>(anchor)) + ":" + std::string(text);
    auto& entry = _textCache->entries[key];
    entry.lastFrame = Time::frameCount();
    const float ax = TextAnchorX(anchor), ay = TextAnchorY(anchor);
    LineAlign align = ax < 0.25f ? LineAlign::Left : (ax > 0.75f ? LineAlign::Right : LineAlign::Center);
    if (!entry.glyphs.Update(text, pixelSize, bold, static_cast<int>(px.width), align)) return;
    const float w = static_cast<float>(entry.glyphs.width()), h = static_cast<float>(entry.glyphs.height());
    // Rounding puts the glyph picture on whole pixels, and its quad has the picture's own size.
    const float x = std::round(px.x + (px.width - w) * ax);
    // The anchor's y counts upward and pixels count downward, hence 1 − ay. With a box at y 100,
    // height 50, and text 20 high, ay = 1 gives 100 (top) and ay = 0 gives 130 (bottom).
    const float y = std::round(px.y + (px.height - h) * (1.f - ay));
    Quad q{Vector2{x, y + h}, Vector2{x, y}, Vector2{x + w, y}, Vector2{x + w, y + h}};
    DrawTexture(entry.glyphs, Rect{0.f, 0.f, w, h}, q, color);
}

RectInt Renderer::ReadPixels(RenderTexture* from, RectInt want, std::vector<Color>& out) {
    out.clear();
    const int W = from ? from->width() : _width;
    const int H = from ? from->height() : _height;
    // Clips the request to the picture and returns what was really read: x −5 with width 20
    // becomes x 0 with width 15. Callers must use the returned size to index `out`. If nothing
    // overlaps or the read fails, both are empty.
    const int x0 = std::max(want.x, 0), y0 = std::max(want.y, 0);
    const int x1 = std::min(want.x + want.width, W), y1 = std::min(want.y + want.height, H);
    if (x1 <= x0 || y1 <= y0) return {};
    if (from && !IsTargetReady(*from) && !PrepareTarget(*from)) return {};
    RectInt got{x0, y0, x1 - x0, y1 - y0};
    std::vector<std::uint32_t> raw;
    // The backends count rows from the top.
    if (!ReadTarget(from, RectInt{got.x, H - (got.y + got.height), got.width, got.height}, raw)) return {};
    out.resize(raw.size());
    for (int y = 0; y < got.height; ++y) {
        // The raw rows run from the top and the result from the bottom, so the last raw row
        // becomes row 0.
        const std::uint32_t* src =
            &raw[static_cast<std::size_t>(got.height - 1 - y) * static_cast<std::size_t>(got.width)];
        Color* dst = &out[static_cast<std::size_t>(y) * static_cast<std::size_t>(got.width)];
        for (int x = 0; x < got.width; ++x) {
            const std::uint32_t p = src[x];
            dst[x] = {((p >> 16) & 0xFF) / 255.f, ((p >> 8) & 0xFF) / 255.f, (p & 0xFF) / 255.f,
                      ((p >> 24) & 0xFF) / 255.f};
        }
    }
    return got;
}

RectInt FitAspect(int outW, int outH, int aspectW, int aspectH) {
    // A size or aspect of zero or less would divide by zero or mean nothing, so the whole output
    // is returned, with negative sizes raised to 0.
    if (outW <= 0 || outH <= 0 || aspectW <= 0 || aspectH <= 0) return {0, 0, std::max(outW, 0), std::max(outH, 0)};
    long long w = outW, h = outH;
    // Compares the two aspects by cross-multiplying in 64 bits, without fractions or overflow. For
    // 1920 × 1080 and 9:16, 30720 > 9720, so the width becomes 1080 · 9 / 16 = 607 and the left
    // bar (1920 − 607) / 2 = 656.
    if (w * aspectH > h * aspectW)
        w = h * aspectW / aspectH; // too wide: bars left and right
    else
        h = w * aspectH / aspectW; // too tall: bars above and below
    return {static_cast<int>((outW - w) / 2), static_cast<int>((outH - h) / 2), static_cast<int>(w),
            static_cast<int>(h)};
}

} // namespace Kestrune::Engine
