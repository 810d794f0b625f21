/*
 * Holds the catalogue of ball skins, draws their patterns as sprites in code and turns a skin into
 * renderers on a ball. Ownership is read from and written to User; what is remembered here is
 * whether the pattern art was registered. Dress colours the ball, adds the pattern layer and, for
 * a skin with a trail or sparkle, a SkinFx, whose LateUpdate then drives those layers frame by
 * frame. UnlockRandom and AddPiece split the catalogue by `pieces`: zero for the first, above zero
 * for the second.
 */
#include "game/Skins.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/platform/HostContext.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "framework/core/User.h"
#include "game/Palette.h"

#include <algorithm>
#include <cmath>

namespace Kestrune::Game {

using namespace Engine;
using Core::User;

namespace {

constexpr float kPi = 3.14159265f;

// Get uses the id as an index, so an entry's id has to equal its place in the list. User is asked
// by the same ids, so renumbering would change which skins a profile owns.
const std::vector<SkinDef> kSkins = {
    {0, "CLASSIC", Palette::Ball, Palette::Ball, SkinPattern::Solid, false, false, 0},
    {1, "CHERRY", Color::Hex(0xFF4D6D), Color::Hex(0xFFC2CE), SkinPattern::Solid, false, false, 0},
    {2, "MINT", Color::Hex(0x7FFFD4), Color::Hex(0x1E8C6E), SkinPattern::Band, false, false, 0},
    {3, "OCEAN", Color::Hex(0x3FA7FF), Color::Hex(0xE8F6FF), SkinPattern::Dots, false, false, 0},
    {4, "TARGET", Color::Hex(0xFFFFFF), Color::Hex(0xFF3B3B), SkinPattern::Ring, false, false, 0},
    {5, "YIN YANG", Color::Hex(0xF4F6FF), Color::Hex(0x232838), SkinPattern::Half, false, false, 0},
    {6, "STARRY", Color::Hex(0x4B3BFF), Color::Hex(0xFFE066), SkinPattern::Star, false, false, 0},
    {7, "CHECKERS", Color::Hex(0xFFB14D), Color::Hex(0x5A2E00), SkinPattern::Checker, false, false, 0},
    {8, "HYPNO", Color::Hex(0xC77DFF), Color::Hex(0x2B0A4A), SkinPattern::Spiral, false, false, 0},
    {9, "LIME", Color::Hex(0xB8FF3C), Color::Hex(0x3C6E00), SkinPattern::Band, false, false, 0},
    {10, "GRAPE", Color::Hex(0x8E44FF), Color::Hex(0xF2E6FF), SkinPattern::Dots, true, false, 0},
    {11, "COMET", Color::Hex(0xFF8C2E), Color::Hex(0xFFE3B8), SkinPattern::Solid, true, false, 0},
    {12, "FROST", Color::Hex(0xBFEFFF), Color::Hex(0x4FB6FF), SkinPattern::Star, false, true, 0},
    {13, "EMBER", Color::Hex(0xFF5A1F), Color::Hex(0xFFE14D), SkinPattern::Half, true, false, 3},
    {14, "NOVA", Color::Hex(0xFFF1A8), Color::Hex(0xFF6B9A), SkinPattern::Star, true, true, 3},
    {15, "AURORA", Color::Hex(0x3DD6D0), Color::Hex(0xC77DFF), SkinPattern::Spiral, false, true, 4},
};

constexpr int kArt = 128;
constexpr float kCenter = kArt * 0.5f, kRadius = kCenter - 0.5f;

// What a pattern covers at (x, y) of the disc, before the disc's own rim.
float PatternCoverage(SkinPattern p, float x, float y) {
    const float dx = x - kCenter, dy = y - kCenter;
    const float r = std::hypot(dx, dy);
    // An edge one pixel wide: 0.5 on the border itself, 0 from half a pixel outside, 1 from half a
    // pixel inside.
    auto soft = [](float d) { return std::clamp(d + 0.5f, 0.f, 1.f); }; // d > 0 inside
    switch (p) {
    case SkinPattern::Solid: return 0.f;
    case SkinPattern::Band: return soft(22.f - std::fabs(dy));
    case SkinPattern::Dots: {
        float best = 0.f;
        for (int i = 0; i < 5; ++i) {
            // Five dots of radius 13, 72 degrees apart on a circle of radius 36, the whole turned
            // by 0.3 radians. Taking the maximum joins them without adding up where soft edges
            // meet.
            const float a = kPi * 2.f * i / 5.f + 0.3f;
            const float cx = kCenter + std::cos(a) * 36.f, cy = kCenter + std::sin(a) * 36.f;
            best = std::max(best, soft(13.f - std::hypot(x - cx, y - cy)));
        }
        return std::max(best, soft(13.f - r));
    }
    // A band between radius 26 and 42, the smaller of the two distances deciding, joined with a
    // filled spot of radius 12.
    case SkinPattern::Ring: return std::max(soft(std::min(r - 26.f, 42.f - r)), soft(12.f - r));
    case SkinPattern::Half: return soft(dx + 0.f) * soft(r - 0.f);
    case SkinPattern::Star: {
        const float a = std::atan2(dy, dx);
        // |cos(2.5a)| repeats every 72 degrees, which gives five points: the edge lies at 42 for a
        // = 0 and at 22 for a = 36 degrees. At a = pi and -pi it is 22 on both sides, so no seam
        // shows. The cube narrows the points.
        const float edge = 22.f + 20.f * std::pow(std::fabs(std::cos(a * 2.5f)), 3.f);
        return soft(edge - r);
    }
    case SkinPattern::Checker: {
        const int cx = static_cast<int>(std::floor(x / 32.f)), cy = static_cast<int>(std::floor(y / 32.f));
        return ((cx + cy) & 1) ? 1.f : 0.f;
    }
    case SkinPattern::Spiral: {
        const float a = std::atan2(dy, dx);
        // One turn changes the phase by 4, two whole periods, so there are two arms and no seam
        // where atan2 jumps. The 8 keeps fmod's argument positive, since the angle takes away at
        // most 2.
        const float phase = std::fmod(r / 9.f - a / kPi * 2.f + 8.f, 2.f);
        return std::clamp(std::fabs(phase - 1.f) * 3.f - 1.f, 0.f, 1.f);
    }
    }
    return 0.f;
}

// Indexed by SkinPattern, so the order must follow the enum. Solid has no picture, hence the null,
// and RegisterArt starts at 1.
constexpr const char* kPatternNames[] = {nullptr,    "SkinBand", "SkinDots",    "SkinRing",
                                         "SkinHalf", "SkinStar", "SkinChecker", "SkinSpiral"};

struct Registered {
    bool done = false;
};
constinit ContextLocal<Registered, ContextScope::Environment> gRegistered;

SpriteRenderer* AddLayer(GameObject* ball, const char* name, const char* sprite, Color color, int order, float scale) {
    GameObject* o = CreateGameObject(name, ball);
    o->transform.localScale = Vector3{scale, scale, 1.f};
    auto* r = o->AddComponent<SpriteRenderer>();
    r->SetSprite(GeneratedSprites::Get(sprite));
    r->SetColor(color);
    r->SetSortingOrder(order);
    return r;
}

} // namespace

const std::vector<SkinDef>& Skins::All() { return kSkins; }

const SkinDef& Skins::Get(int id) {
    return id >= 0 && id < static_cast<int>(kSkins.size()) ? kSkins[static_cast<std::size_t>(id)] : kSkins[0];
}

bool Skins::Owned(int id) {
    // Asked before User, so skin 0 is owned even while no profile is loaded.
    if (id == 0) return true;
    if (id < 0 || id >= static_cast<int>(kSkins.size())) return false;
    return User::IsInitialize() && User::IsSkinUnlocked(id);
}

int Skins::Current() {
    if (!User::IsInitialize()) return 0;
    const int id = User::Skin();
    // A stored id that is out of range or not unlocked falls back to skin 0.
    return Owned(id) ? id : 0;
}

std::vector<int> Skins::Locked() {
    std::vector<int> out;
    for (const SkinDef& s : kSkins)
        if (s.pieces == 0 && !Owned(s.id)) out.push_back(s.id);
    return out;
}

const char* Skins::PatternSprite(SkinPattern pattern) {
    // Registering first means the name handed out can be looked up at once.
    RegisterArt();
    return kPatternNames[static_cast<int>(pattern)];
}

void Skins::RegisterArt() {
    bool& done = gRegistered.Get().done;
    if (done) return;
    done = true;
    for (int i = 1; i < static_cast<int>(std::size(kPatternNames)); ++i) {
        const auto pattern = static_cast<SkinPattern>(i);
        auto tex = GeneratedSprites::Shape(kArt, kArt, [pattern](float x, float y) {
            // The disc's own soft rim: full up to radius 63, gone at 64. Multiplying by it cuts a
            // pattern such as the checkers to the ball's outline.
            const float rim = std::clamp(kRadius - std::hypot(x - kCenter, y - kCenter) + 0.5f, 0.f, 1.f);
            return rim * PatternCoverage(pattern, x, y);
        });
        tex->name = kPatternNames[i];
        auto sprite = Sprite::Create(tex, Rect{0.f, 0.f, kArt, kArt}, {0.5f, 0.5f}, static_cast<float>(kArt));
        sprite->name = kPatternNames[i];
        GeneratedSprites::Register(kPatternNames[i], sprite);
    }
}

// Adds layers as children and takes none away, so it belongs on a freshly made ball. The sorting
// orders put the glow (8) under the trail (9) and both under the pattern (11).
void Skins::Dress(GameObject* ball, int skinId) {
    if (!ball) return;
    const SkinDef& skin = Get(skinId);
    if (auto* body = ball->GetComponent<SpriteRenderer>()) body->SetColor(skin.base);
    if (skin.id == 0) return; // the template's own look
    if (const char* sprite = PatternSprite(skin.pattern)) AddLayer(ball, "SkinPattern", sprite, skin.detail, 11, 1.f);
    // Skins without moving parts get no SkinFx and so no work per frame.
    if (!skin.trail && !skin.sparkle) return;
    auto* fx = ball->AddComponent<SkinFx>();
    if (skin.trail) {
        fx->trailColor = skin.base;
        for (int i = 0; i < SkinFx::kTrail; ++i) {
            // Sizes are relative to the ball, as the dots are its children: 0.8 for the first,
            // 0.14 less for the next. They start switched off until LateUpdate has places for
            // them.
            fx->dots[static_cast<std::size_t>(i)] =
                AddLayer(ball, "Trail", GeneratedSprites::Circle, skin.base, 9, 0.8f - 0.14f * static_cast<float>(i));
            fx->dots[static_cast<std::size_t>(i)]->gameObject()->SetActive(false);
        }
    }
    if (skin.sparkle) fx->glow = AddLayer(ball, "Sparkle", GeneratedSprites::Glow, skin.detail, 8, 1.8f);
}

int Skins::UnlockRandom(unsigned roll) {
    const std::vector<int> locked = Locked();
    if (locked.empty()) return -1;
    // With skins 1 to 12 all locked, a roll of 25 gives index 1, which is skin 2. The empty list
    // had to be ruled out first, or this would divide by zero.
    const int id = locked[roll % locked.size()];
    User::SetSkinFound(id);
    User::SetSkinUnlocked(id);
    User::SetSkin(id);
    return id;
}

int Skins::AddPiece() {
    for (const SkinDef& s : kSkins) {
        // Catalogue order decides where a piece goes: EMBER takes its three before NOVA gets one.
        // Unlike UnlockRandom, completing a skin does not put it on.
        if (s.pieces == 0 || Owned(s.id)) continue;
        User::IncreaseSkinCnt(s.id, 1);
        if (!User::IsSkinFound(s.id)) User::SetSkinFound(s.id);
        if (User::GetSkinCnt(s.id) >= s.pieces) User::SetSkinUnlocked(s.id);
        return s.id;
    }
    return -1;
}

void SkinFx::LateUpdate() {
    _time += Time::deltaTime();
    if (glow) {
        // Twinkles on its own beat, so a crowd of such balls does not pulse as one.
        const float phase = _time * 5.f + static_cast<float>(GetInstanceID() % 17);
        // The scale swings between 1.25 and 1.85 and the alpha below between 0.1 and 0.6, at 1.7
        // times the pace, so the two drift against each other.
        const float s = 1.55f + 0.3f * std::sin(phase);
        glow->transform().localScale = Vector3{s, s, 1.f};
        Color c = glow->color();
        c.a = 0.35f + 0.25f * std::sin(phase * 1.7f);
        glow->SetColor(c);
    }
    // Dress fills the dots together or not at all, so an empty first one means a skin that just
    // sparkles.
    if (!dots[0]) return;
    if (!_body) _body = gameObject()->GetComponent<RigidBody2D>();
    const Vector3 p = transform().position();
    const bool fast = _body && _body->velocity().Length() > kTrailSpeed;
    // The newest place first; the dots sit where the ball was in the last frames.
    for (int i = kTrail - 1; i > 0; --i)
        _history[static_cast<std::size_t>(i)] = _history[static_cast<std::size_t>(i - 1)];
    _history[0] = Vector2{p.x, p.y};
    // Counts the fast frames in a row, up to kTrail. One slow frame sets it to 0 and hides the
    // whole trail, while the history goes on recording.
    _filled = fast ? std::min(_filled + 1, kTrail) : 0;
    for (int i = 0; i < kTrail; ++i) {
        SpriteRenderer* dot = dots[static_cast<std::size_t>(i)];
        // Dot i needs place i + 1, so it waits for enough fast frames: the first dot shows from
        // the second one, where the ball was a frame before.
        const bool on = i + 1 < _filled;
        if (dot->gameObject()->activeSelf() != on) dot->gameObject()->SetActive(on);
        if (!on) continue;
        const Vector2 at = _history[static_cast<std::size_t>(i + 1)];
        // Set anew each frame in world space, because as a child the dot would otherwise be
        // carried along with the ball.
        dot->transform().SetPosition(Vector3{at.x, at.y, 0.f});
        Color c = trailColor;
        c.a = 0.45f - 0.1f * static_cast<float>(i);
        dot->SetColor(c);
    }
}

} // namespace Kestrune::Game
