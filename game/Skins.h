#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <array>
#include <string>
#include <vector>

namespace Kestrune::Engine {
class GameObject;
class SpriteRenderer;
class RigidBody2D;
} // namespace Kestrune::Engine

namespace Kestrune::Game {

/// What a skin draws over the ball's disc, in its second colour.
enum class SkinPattern { Solid, Band, Dots, Ring, Half, Star, Checker, Spiral };

/// One ball skin. Skin 0 is the ball as it always was and is always owned. A skin
/// with `pieces` > 0 is never sold: it is put together from pieces found in play.
struct SkinDef {
    int id;
    const char* name;
    Engine::Color base;
    Engine::Color detail;
    SkinPattern pattern;
    bool trail;   ///< fast balls leave a short trail
    bool sparkle; ///< a twinkling glow around the ball
    int pieces;   ///< 0: bought in the shop
};

/// The catalogue of skins and what wearing one means, with the profile's
/// ownership (User: skin, skin_unlock, skin_find, skin_piece_cnt).
class Skins {
public:
    static const std::vector<SkinDef>& All();
    /// The skin of that id, or skin 0 for an id the catalogue does not hold.
    static const SkinDef& Get(int id);
    /// Owned: skin 0, or unlocked in the profile.
    static bool Owned(int id);
    /// The skin the balls wear: User::Skin when owned, else skin 0.
    static int Current();
    /// Sold skins not owned yet, in catalogue order.
    static std::vector<int> Locked();
    /// Puts `skinId` on a ball made from the ball template: the disc's colour, the
    /// pattern over it, and the trail or sparkle where the skin has one.
    static void Dress(Engine::GameObject* ball, int skinId);
    /// The picture of a pattern (white, tinted by the renderer), or null for Solid.
    static const char* PatternSprite(SkinPattern pattern);
    /// Registers the pattern pictures (once per environment).
    static void RegisterArt();

    /// Unlocks a sold skin picked from the locked ones by `roll` (any number;
    /// taken modulo their count) and wears it. Gives its id, or -1 when every sold
    /// skin is owned. The caller pays and saves.
    static int UnlockRandom(unsigned roll);
    /// A piece of the first skin that is put together from pieces and not complete:
    /// counts it, marks the skin found at its first piece and unlocked at its last.
    /// Gives that skin's id, or -1 when every such skin is complete.
    static int AddPiece();
};

/// The moving part of a skin on one ball: trail dots behind it while it is fast,
/// or a glow that twinkles. Cheap: a few renderers, switched off while not needed.
class SkinFx : public Engine::Behaviour {
public:
    static constexpr int kTrail = 4;
    /// A ball slower than this (metres a second) leaves no trail.
    static constexpr float kTrailSpeed = 6.f;
    std::array<Engine::SpriteRenderer*, kTrail> dots{};
    Engine::SpriteRenderer* glow = nullptr;
    Engine::Color trailColor;

    void LateUpdate() override;

private:
    std::array<Engine::Vector2, kTrail> _history{};
    int _filled = 0;
    float _time = 0.f;
    Engine::RigidBody2D* _body = nullptr;
};

} // namespace Kestrune::Game
