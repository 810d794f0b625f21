/*
 * Crossfades one pin layout into the next, row by row from the top. SendOut leaves short-lived
 * copies of the old pictures, each of which shrinks, fades and destroys itself. BringIn hides the
 * new pictures and switches off their collisions, and a single LayoutFadeIn object restores both
 * by the clock and then destroys itself. Both skip inactive objects, so SendOut has to run while
 * the old groups are still active and BringIn once the new ones are.
 */
#include "game/LayoutTransition.h"

#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/BuffManager.h"

#include <algorithm>
#include <cmath>

namespace Kestrune::Game {

using namespace Engine;

namespace {

constexpr float kOutSeconds = 0.3f;
constexpr float kInSeconds = 0.3f;
constexpr float kInStart = 0.1f;      // the new pins start coming while the old ones still go
constexpr float kSweepSeconds = 0.3f; // the top row comes first, the bottom row this much later
constexpr float kTopY = 8.f;
constexpr float kBottomY = -7.f;

// The pictures under a group, without the buff zones: they light and go out by
// the rules, and their glow pulses.
template <class F>
void ForEachPicture(GameObject* o, F&& f) {
    // Returning here skips the whole subtree, so pictures below a buff zone are left alone too.
    if (!o->activeInHierarchy() || o->GetComponent<BuffBasic>()) return;
    if (auto* s = o->GetComponent<SpriteRenderer>()) f(s);
    for (GameObject* c : o->children()) ForEachPicture(c, f);
}

// Maps height to a delay, clamped at both ends: y = 8 gives 0 s, y = 0.5 gives 0.15 s, y = -7
// gives 0.3 s.
float RowDelay(float y) { return std::clamp((kTopY - y) / (kTopY - kBottomY), 0.f, 1.f) * kSweepSeconds; }

template <class F>
void ForEachSolid(GameObject* o, F&& f) {
    if (!o->activeInHierarchy()) return;
    // Triggers are passed over, so they keep working throughout the change.
    for (auto& c : o->components())
        if (auto* col = dynamic_cast<Collider2D*>(c.get()); col && !col->isTrigger()) f(col);
    for (GameObject* c : o->children()) ForEachSolid(c, f);
}

} // namespace

void LayoutTransition::SendOut(const std::vector<GameObject*>& oldGroups) {
    for (GameObject* group : oldGroups) {
        if (!group || !group->IsAlive()) continue;
        ForEachPicture(group, [](SpriteRenderer* s) {
            const Transform& t = s->transform();
            const Vector3 p = t.position();
            const Vector2 scale = t.lossyScale();
            GameObject* ghost = CreateGameObject("LayoutGhost");
            // The copy has no parent, so the original's world position, rotation and scale serve
            // as its local ones.
            ghost->transform.localPosition = p;
            ghost->transform.localRotation = t.rotation();
            ghost->transform.localScale = Vector3{scale.x, scale.y, 1.f};
            auto* r = ghost->AddComponent<SpriteRenderer>();
            r->SetSprite(s->sprite());
            r->SetColor(s->color());
            r->SetSortingOrder(s->sortingOrder());
            auto* g = ghost->AddComponent<LayoutGhost>();
            // The old rows leave in a tighter sweep than the new ones arrive: the bottom row
            // starts at 0.12 s and is gone by 0.42 s.
            g->delay = RowDelay(p.y) * 0.4f;
            // A still pin's picture and circle share their object: the copy keeps
            // the circle while it is drawn.
            auto* pin = s->gameObject()->GetComponent<CircleCollider2D>();
            // Circles that are triggers or belong to a rigidbody are not copied; such a pin leaves
            // just its picture.
            if (pin && !pin->isTrigger() && !pin->attachedRigidbody()) {
                auto* c = ghost->AddComponent<CircleCollider2D>();
                c->SetRadius(pin->radius());
                c->SetOffset(pin->offset());
                c->SetBounciness(pin->bounciness());
                c->SetFriction(pin->friction());
                c->SetCollisionLayers(pin->categoryBits(), pin->maskBits());
                g->solid = c;
            }
        });
    }
}

// The present colours and collision masks are recorded as the values to return to, so the groups
// must be in their normal state when this is called.
void LayoutTransition::BringIn(const std::vector<GameObject*>& newGroups) {
    if (newGroups.empty()) return;
    GameObject* host = CreateGameObject("LayoutFadeIn");
    auto* fade = host->AddComponent<LayoutFadeIn>();
    for (GameObject* group : newGroups) {
        if (!group || !group->IsAlive()) continue;
        ForEachPicture(group, [fade](SpriteRenderer* s) {
            const Color c = s->color();
            fade->items.push_back({Ref<SpriteRenderer>(s), c, kInStart + RowDelay(s->transform().position().y)});
            s->SetColor(Color(c.r, c.g, c.b, 0.f));
        });
        ForEachSolid(group, [fade](Collider2D* c) {
            const float y = c->transform().position().y;
            // A pin turns solid halfway through its own fade: at 0.25 s in the top row, 0.55 s in
            // the bottom row. The old circle of the same row has gone by then, at 0.15 s and 0.27
            // s.
            fade->held.push_back(
                {Ref<Collider2D>(c), c->categoryBits(), c->maskBits(), kInStart + RowDelay(y) + kInSeconds * 0.5f});
            c->SetCollisionLayers(c->categoryBits(), 0);
        });
    }
}

// Read in Start rather than on creation, because SendOut sets up the copy first.
void LayoutGhost::Start() {
    _sprite = gameObject()->GetComponent<SpriteRenderer>();
    _color = _sprite ? _sprite->color() : Color::White();
    _scale = transform().localScale;
}

void LayoutGhost::Update() {
    _age += Time::deltaTime();
    const float t = std::clamp((_age - delay) / kOutSeconds, 0.f, 1.f);
    // The size falls slowly at first and the opacity evenly: halfway through, the pin has 75
    // percent of its size and half its alpha. At that point its circle is removed as well.
    const float k = 1.f - t * t;
    transform().localScale = Vector3{_scale.x * k, _scale.y * k, 1.f};
    if (_sprite) _sprite->SetColor(Color(_color.r, _color.g, _color.b, _color.a * (1.f - t)));
    if (solid && t >= 0.5f) {
        Engine::Destroy(solid);
        solid = nullptr;
    }
    if (t >= 1.f) Engine::Destroy(gameObject());
}

// The colour is written every frame until the last item is done, so other changes to these sprites
// are overwritten until then. Sprites and colliders destroyed in the meantime are skipped and do
// not hold up the end.
void LayoutFadeIn::Update() {
    _age += Time::deltaTime();
    bool done = true;
    for (Item& item : items) {
        SpriteRenderer* s = item.sprite.get();
        if (!s) continue;
        const float t = std::clamp((_age - item.delay) / kInSeconds, 0.f, 1.f);
        if (t < 1.f) done = false;
        // A little flash past full strength on arrival, then the real colour.
        const float glow = t < 1.f ? std::sin(t * 3.14159265f) * 0.35f : 0.f;
        s->SetColor(Color(std::min(1.f, item.color.r + glow), std::min(1.f, item.color.g + glow),
                          std::min(1.f, item.color.b + glow), item.color.a * t));
    }
    for (Held& h : held) {
        Collider2D* c = h.collider.get();
        if (!c || h.delay < 0.f) continue;
        if (_age >= h.delay) {
            c->SetCollisionLayers(h.category, h.mask);
            // A negative delay marks the collider as released. Its layers are thus restored once,
            // and later changes to them stand.
            h.delay = -1.f;
        } else {
            done = false;
        }
    }
    if (done) Engine::Destroy(gameObject());
}

} // namespace Kestrune::Game
