/*
 * Builds three hidden pointers for a first game and shows them as the player gets on. Build makes
 * the hand on the gauge and the cup ring and zone arrow in the field; Start keeps the tutorial for
 * a profile at stage 1 and destroys it otherwise. Update then runs on two flags: the hand shows
 * until the gauge has been held, the ring and arrow from then until a point is scored. With both
 * flags set everything is hidden and Update does nothing more.
 */
#include "game/Tutorial.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/platform/HostContext.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/core/User.h"
#include "framework/ui/UiKit.h"
#include "game/BuffManager.h"
#include "game/GameAssets.h"
#include "game/GameManager.h"
#include "game/GameUi.h"
#include "game/Palette.h"

#include <algorithm>
#include <cmath>

namespace Kestrune::Game {

using namespace Engine;
using namespace UiKit;

namespace {

constexpr const char* kHand = "TutorialHand";
constexpr const char* kArrow = "TutorialArrow";
constexpr float kHandY = 84.f; // the hand's centre over the gauge's: the fingertip touches the handle

// Signed distance to a box with rounded corners: negative inside, 0 on the edge. hx and hy are
// half sizes with the corner radius r included, so r must not exceed them. At the middle of the
// finger below, qx is 0 and qy is -19, which gives -11: eleven pixels in from the nearest side.
float RoundedBox(float x, float y, float cx, float cy, float hx, float hy, float r) {
    const float qx = std::fabs(x - cx) - (hx - r), qy = std::fabs(y - cy) - (hy - r);
    return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

struct Registered {
    bool done = false;
};
constinit ContextLocal<Registered, ContextScope::Environment> gRegistered;

void Register(const char* name, int w, int h, const std::function<float(float, float)>& coverage) {
    auto tex = GeneratedSprites::Shape(w, h, coverage);
    tex->name = name;
    auto s = Sprite::Create(tex, Rect{0.f, 0.f, static_cast<float>(w), static_cast<float>(h)}, {0.5f, 0.5f},
                            static_cast<float>(w));
    s->name = name;
    GeneratedSprites::Register(name, s);
}

void RegisterArt() {
    bool& done = gRegistered.Get().done;
    if (done) return;
    done = true;
    // A hand pointing down: a finger under a rounded fist.
    Register(kHand, 96, 128, [](float x, float yDown) {
        const float y = 128.f - yDown;
        const float finger = RoundedBox(x, y, 40.f, 34.f, 11.f, 30.f, 11.f);
        const float fist = RoundedBox(x, y, 50.f, 88.f, 32.f, 30.f, 16.f);
        const float thumb = RoundedBox(x, y, 22.f, 80.f, 10.f, 16.f, 9.f);
        // The smallest distance joins the three boxes into one shape; 0.5 minus it gives an edge
        // one pixel wide.
        return std::clamp(0.5f - std::min({finger, fist, thumb}), 0.f, 1.f);
    });
    // An arrow pointing down (a sprite's rows run upwards).
    Register(kArrow, 64, 64, [](float x, float yUp) {
        const float y = 64.f - yUp;
        const float shaft = RoundedBox(x, y, 32.f, 20.f, 9.f, 18.f, 4.f);
        // The head narrows to a point at y = 60: 27 to either side at y = 30, nothing at 60. The
        // max with 30 - y below cuts its base off, and the min joins it to the shaft, which
        // reaches to 38 so that they overlap.
        const float head = std::max(y - 60.f, std::fabs(x - 32.f) - (60.f - y) * 0.9f) - 0.f;
        return std::clamp(0.5f - std::min(shaft, std::max(head, 30.f - y)), 0.f, 1.f);
    });
}

// PlaceArrow finds this object by the name "Label". Text and badge share it, so moving it moves
// both.
GameObject* WorldLabel(GameObject* parent, const char* text, Vector2 at, Color color) {
    GameObject* o = CreateGameObject("Label", parent);
    o->transform.localPosition = Vector3{at.x, at.y, 0.f};
    auto* t = o->AddComponent<TextRenderer>();
    t->SetText(text);
    t->SetFontSize(40);
    t->SetBold(true);
    t->SetColor(color);
    t->SetSortingOrder(41);
    GameObject* badge = CreateGameObject("Badge", o);
    // The width is estimated from the length at 0.2 a character plus 0.4: "LIT ZONE: MORE BALLS"
    // has 20 characters and gets 4.4. It counts bytes, which fits plain ASCII text.
    badge->transform.localScale = Vector3{static_cast<float>(std::string(text).size()) * 0.2f + 0.4f, 0.55f, 1.f};
    auto* r = badge->AddComponent<SpriteRenderer>();
    r->SetSprite(GeneratedSprites::Get(GeneratedSprites::RoundedRect));
    r->SetColor(Color(0.04f, 0.06f, 0.14f, 0.85f));
    r->SetSortingOrder(40);
    return o;
}

} // namespace

Tutorial* Tutorial::Build(const GameUi& ui) {
    RegisterArt();
    GameObject* owner = CreateGameObject("Tutorial");
    auto* t = owner->AddComponent<Tutorial>();
    // Without a gauge there is no hand, and the later steps check for that.
    t->gaugeObject = ui.gauge ? ui.gauge->gameObject() : nullptr;

    if (t->gaugeObject) {
        // Over the gauge, the fingertip on the handle; it moves along as it shows.
        t->hand = Node("TutorialHand", t->gaugeObject, {0.f, 0.5f}, {96.f, 128.f}, {44.f, kHandY});
        // None of the hand's pictures or words take touches, so a press reaches the gauge beneath
        // them.
        AddImage(t->hand, Palette::Text, kHand)->raycastTarget = false;
        GameObject* bubble = Node("Caption", t->hand, {0.5f, 0.5f}, {460.f, 70.f}, {200.f, 110.f});
        AddImage(bubble, Palette::Accent)->raycastTarget = false;
        AddText(FillNode("Label", bubble), "HOLD POWER & SLIDE", 34, Palette::Text, TextAnchor::MiddleCenter, true)
            ->raycastTarget = false;
    }

    // Around the cup, in the field.
    t->cupRing = CreateGameObject("TutorialCup", owner);
    const float cupX = (Field::CupFrom + Field::CupTo) * 0.5f, cupW = Field::CupTo - Field::CupFrom;
    t->cupRing->transform.localPosition = Vector3{cupX, Field::FloorY, 0.f};
    GameObject* ring = CreateGameObject("Ring", t->cupRing);
    ring->transform.localScale = Vector3{cupW + 0.6f, cupW + 0.6f, 1.f};
    auto* rr = ring->AddComponent<SpriteRenderer>();
    rr->SetSprite(GeneratedSprites::Get(GeneratedSprites::Ring));
    rr->SetColor(Palette::Cup);
    rr->SetSortingOrder(39);
    WorldLabel(t->cupRing, "CUP: BALL BACK", {-0.4f, 1.25f}, Palette::Good);

    // The parent marks the zone's own place; arrow and words hang above it at fixed heights. The
    // owner stays at the origin, which lets PlaceArrow write a world position as a local one.
    t->zoneArrow = CreateGameObject("TutorialZone", owner);
    GameObject* arrow = CreateGameObject("Arrow", t->zoneArrow);
    arrow->transform.localScale = Vector3{0.6f, 0.6f, 1.f};
    arrow->transform.localPosition = Vector3{0.f, 0.75f, 0.f};
    auto* ar = arrow->AddComponent<SpriteRenderer>();
    ar->SetSprite(GeneratedSprites::Get(kArrow));
    ar->SetColor(Palette::Buff);
    ar->SetSortingOrder(39);
    WorldLabel(t->zoneArrow, "LIT ZONE: MORE BALLS", {0.f, 1.45f}, Palette::Buff);

    for (GameObject* o : {t->hand, t->cupRing, t->zoneArrow})
        if (o) o->SetActive(false);
    return t;
}

void Tutorial::Start() {
    // Update checks this flag first, so it does nothing in a game where the tutorial is not
    // wanted.
    _active = Core::User::IsInitialize() && Core::User::Stage() == 1;
    if (!_active) Engine::Destroy(gameObject()); // nothing of it stays in a later game
}

// Points at the first active zone with a BuffBasic, in the order of the groups, and stops there.
// If none is found the arrow keeps its last place.
void Tutorial::PlaceArrow() {
    if (!zoneArrow || !BuffManager::instance) return;
    for (GameObject* group : BuffManager::instance->buffZones1) {
        if (!group) continue;
        for (GameObject* zone : group->children()) {
            if (!zone->activeSelf() || !zone->GetComponent<BuffBasic>()) continue;
            const Vector3 p = zone->transform.position();
            const float bob = 0.12f * std::sin(_time * 5.f);
            zoneArrow->transform.localPosition = Vector3{p.x, p.y + bob, 0.f};
            // The words stay inside the field when the zone is near a wall.
            if (GameObject* label = zoneArrow->Find("Label")) {
                const float inside = Field::HalfWidth - 2.6f;
                // Shifts the words back by what the zone lies beyond the limit: one metre past it
                // gives -1. The margin of 2.6 covers half of the 4.4 wide badge, 2.2, with a
                // little to spare.
                label->transform.localPosition.x = std::clamp(p.x, -inside, inside) - p.x;
            }
            return;
        }
    }
}

void Tutorial::Update() {
    if (!_active || _done) return;
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    _time += Time::deltaTime();
    const bool playing = gm->isGameStart;
    Slider* gauge = gm->gaugeSlider;
    if (playing && gauge && gauge->isDragging() && gauge->value() > 0.05f) {
        // The time adds up over several presses, as letting go does not reset it. A value of 0.05
        // or less does not count, so merely touching the handle at its low end is not enough.
        _holdTime += Time::deltaTime();
        if (_holdTime >= kHoldSeconds) _held = true;
    }
    // Noted even before the gauge counts as held; the tutorial then ends as soon as the hold is
    // reached.
    if (gm->point > 0) _scored = true;
    if (_held && _scored) {
        _done = true;
        for (GameObject* o : {hand, cupRing, zoneArrow})
            if (o) o->SetActive(false);
        return;
    }
    if (hand) {
        const bool on = playing && !_held;
        if (hand->activeSelf() != on) hand->SetActive(on);
        if (on) {
            // Press, slide right, hold, lift, again: about two seconds a round.
            const float cycle = std::fmod(_time, 2.2f);
            const float slide = std::clamp((cycle - 0.3f) / 0.8f, 0.f, 1.f);
            // Smoothstep: starts and ends gently, with 0.5 staying 0.5. The slide runs from 0.3 to
            // 1.1 seconds of the round, and the hand then waits at the far end until the round
            // starts over.
            const float eased = slide * slide * (3.f - 2.f * slide);
            auto* rt = RectTransform::Of(hand);
            // At the end of the slide the hand has moved by 0.6 * 612 = 367.2. The caption, its
            // child, is moved back by as much, so the words stay roughly in place to be read.
            rt->anchoredPosition = {44.f + eased * 0.6f * (700.f - 88.f), kHandY};
            if (GameObject* caption = hand->Find("Caption"))
                RectTransform::Of(caption)->anchoredPosition = {200.f - eased * 0.6f * (700.f - 88.f), 110.f};
            const float press = cycle > 0.2f && cycle < 1.8f ? 0.88f : 1.f;
            hand->transform.localScale = Vector3{press, press, 1.f};
        }
    }
    if (cupRing) {
        const bool on = playing && _held && !_scored;
        if (cupRing->activeSelf() != on) cupRing->SetActive(on);
        if (on) {
            const float s = 1.f + 0.08f * std::sin(_time * 6.f);
            cupRing->transform.localScale = Vector3{s, s, 1.f};
        }
    }
    if (zoneArrow) {
        // No check of _scored is needed: held and scored together have already returned above.
        const bool on = playing && _held;
        if (zoneArrow->activeSelf() != on) zoneArrow->SetActive(on);
        if (on) PlaceArrow();
    }
}

} // namespace Kestrune::Game
