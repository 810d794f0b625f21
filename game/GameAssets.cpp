/*
 * Turns designer-written JSON into templates that can be built in a scene, next to the fixed
 * templates for the ball, the floating text and the ball-out effect. The constructor sets the
 * fixed ones and then calls LoadLayouts, which reads an index, parses and checks the template
 * files it names, and appends a prefab for each one that is accepted. Such a prefab carries its
 * own copy of the parsed layout and hands it to BuildPinGroup, which creates the objects,
 * colliders and behaviours. Content that fails a check is logged and left out, and built-in values
 * fill the gap, so loading ends with at least one pin group and at least as many slots as groups.
 */
#include "game/GameAssets.h"

#include "engine/platform/HostContext.h"

#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "game/BallBasic.h"
#include "game/BuffManager.h"
#include "game/Effects.h"
#include "game/MovePin.h"
#include "game/Palette.h"
#include "game/RestBreaker.h"
#include "game/TubeLee.h"
#include "game/ZoneLabel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Kestrune::Game {

using namespace Engine;
using nlohmann::json;

namespace {

// A missing key and a value of another type both give the fallback, so a designer may leave fields
// out. The range is not judged here; that waits for CheckPinGroupLayout, which sees the finished
// layout.
float Num(const json& j, const char* key, float fallback = 0.f) {
    auto it = j.find(key);
    return (it != j.end() && it->is_number()) ? it->get<float>() : fallback;
}

// Colour and order are set per renderer, so objects can share one generated sprite and still look
// different.
SpriteRenderer* AddSprite(GameObject* o, const char* sprite, Color color, int order) {
    auto* r = o->AddComponent<SpriteRenderer>();
    r->SetSprite(GeneratedSprites::Get(sprite));
    r->SetColor(color);
    r->SetSortingOrder(order);
    return r;
}

// A child that only draws: its scale is the picture's size in the parent's units.
GameObject* Visual(GameObject* parent, const char* name, const char* sprite, Color color, Vector2 size, int order,
                   Vector2 offset = {}) {
    // The picture gets a child of its own so that its scale stays off the parent, whose collider
    // sizes and other children would otherwise be stretched with it.
    GameObject* v = CreateGameObject(name, parent);
    v->transform.localPosition = Vector3{offset.x, offset.y, 0.f};
    v->transform.localScale = Vector3{size.x, size.y, 1.f};
    AddSprite(v, sprite, color, order);
    return v;
}

// Works in the layout's reference pixels, local to the group; nothing is converted to metres here.
// The layout must already have passed its checks or be the built-in plain one, since sizes and
// counts go straight to the colliders and loops.
GameObject* BuildPinGroup(const PinGroupLayout& layout, GameObject* parent) {
    GameObject* group = CreateGameObject(layout.name, parent);
    // The zones come first: the buff manager picks zones by child index.
    for (const auto& z : layout.zones) {
        GameObject* zone = CreateGameObject("BuffZone", group);
        zone->transform.localPosition = Vector3{z.x, z.y, 0.f};
        zone->AddComponent<BuffBasic>();
        // The trigger is a separate child because it carries the "Buff" tag, while the zone object
        // itself holds the BuffBasic behaviour.
        GameObject* trigger = CreateGameObject("BuffTrigger", zone);
        trigger->tag = "Buff";
        auto* box = trigger->AddComponent<BoxCollider2D>();
        box->SetSize(Vector2{z.w, z.h});
        box->SetTrigger(true);
        // The glow is larger than the pad and sorted one step behind it, so only its margin shows.
        // A zone of 110 x 44 gets a glow of 209 x 140.8. Neither picture changes the trigger's
        // size.
        Visual(zone, "Glow", GeneratedSprites::Glow, Color(Palette::Buff.r, Palette::Buff.g, Palette::Buff.b, 0.55f),
               Vector2{z.w * 1.9f, z.h * 3.2f}, 1);
        Visual(zone, "Pad", GeneratedSprites::RoundedRect, Palette::Buff, Vector2{z.w, z.h}, 2);
        GameObject* label = CreateGameObject("Label", zone);
        label->AddComponent<ZoneLabel>();
        // Zones start switched off, after their children are in place, so a freshly built group
        // shows no buff until one of its zones is activated.
        zone->SetActive(false);
    }
    for (Vector2 p : layout.pins) {
        GameObject* pin = CreateGameObject("Pin", group);
        pin->transform.localPosition = Vector3{p.x, p.y, 0.f};
        // The scale is the diameter and the collider's radius is 0.5 of it, which keeps the
        // picture and the collision the same size. With a pinRadius of 9 the scale is 18, and 0.5
        // x 18 gives 9 again.
        float d = layout.pinRadius * 2.f;
        pin->transform.localScale = Vector3{d, d, 1.f};
        AddSprite(pin, GeneratedSprites::Circle, Palette::Pin, 5);
        auto* c = pin->AddComponent<CircleCollider2D>();
        c->SetRadius(0.5f);
        c->SetBounciness(0.25f);
        c->SetFriction(0.05f);
        // The test is on the x within the group and is strict, so a pin at exactly -400 does not
        // get the behaviour. At 100 reference pixels to the metre, and with the group centred, the
        // limit lies 0.82 m to the right of the launch tube's face at -4.82.
        if (p.x < -400.f) pin->AddComponent<TubeLee>();
    }
    for (const auto& m : layout.movePins) {
        GameObject* track = CreateGameObject("Track", group);
        // The track takes kTrackShift and the pin gives it back, so the pin still starts at the
        // layout's x: for x = 100 it is 35 on a track at 65. Changing only one of the two lines
        // would move each sweeping pin.
        track->transform.localPosition = Vector3{PinGroupLayout::kTrackShift, 0.f, 0.f};
        GameObject* pin = CreateGameObject("MovePin", track);
        pin->transform.localPosition = Vector3{m.x - PinGroupLayout::kTrackShift, m.y, 0.f};
        auto* body = pin->AddComponent<RigidBody2D>();
        // A kinematic body is moved by its velocity or by code and is not pushed by the balls that
        // hit it, so a sweeping pin keeps its course.
        body->SetBodyType(RigidbodyType2D::Kinematic);
        auto* box = pin->AddComponent<BoxCollider2D>();
        // This object stays unscaled, so the box takes the full width and height, and the bar's
        // picture gets the same two numbers as its scale. Change them together.
        box->SetSize(Vector2{m.w, m.h});
        box->SetBounciness(0.3f);
        Visual(pin, "Bar", GeneratedSprites::RoundedRect, Palette::MovingPin, Vector2{m.w, m.h}, 6);
        pin->AddComponent<MovePin>();
    }
    // A group without wheels gets no manager. With wheels, the manager's list has them in layout
    // order, and it is filled only after the component has been added.
    if (!layout.wheels.empty()) {
        auto* manager = group->AddComponent<WheelManager>();
        for (const auto& w : layout.wheels) {
            GameObject* wheel = CreateGameObject("Wheel", group);
            wheel->transform.localPosition = Vector3{w.x, w.y, 0.f};
            auto* body = wheel->AddComponent<RigidBody2D>();
            body->SetBodyType(RigidbodyType2D::Kinematic);
            Visual(wheel, "Rim", GeneratedSprites::Ring,
                   Color(Palette::Wheel.r, Palette::Wheel.g, Palette::Wheel.b, 0.45f),
                   Vector2{w.radius * 2.f, w.radius * 2.f}, 4);
            // The hub has a fixed width of 34 whatever the wheel's radius is. Its collider's 0.5
            // is in units of that scale, giving a radius of 17.
            GameObject* hub = Visual(wheel, "Hub", GeneratedSprites::Circle, Palette::Wheel, Vector2{34.f, 34.f}, 6);
            hub->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
            for (int i = 0; i < w.spokes; ++i) {
                // Spreads the spokes evenly over the full turn: 4 spokes stand at 0, 90, 180 and
                // 270 degrees. A count of 0 is allowed and leaves only rim and hub; the loop body
                // does not run then, so there is no division by zero.
                float a = static_cast<float>(i) * 360.f / static_cast<float>(w.spokes);
                float rad = a * Mathf::Deg2Rad;
                // A spoke is as long as the radius and is centred halfway out, so it reaches from
                // the wheel's centre to the rim. With radius 90 the first one sits at (45, 0) and
                // spans x from 0 to 90.
                GameObject* bar =
                    Visual(wheel, "Spoke", GeneratedSprites::RoundedRect, Palette::Wheel, Vector2{w.radius, 8.f}, 5,
                           Vector2{std::cos(rad) * w.radius * 0.5f, std::sin(rad) * w.radius * 0.5f});
                // The rotation takes degrees, while the sine and cosine above need radians, hence
                // the two variables for one angle.
                bar->transform.localRotation = a;
                auto* col = bar->AddComponent<BoxCollider2D>();
                // Unlike the sweeping pin's box, this one sits on the scaled picture itself, so a
                // unit square already becomes the spoke's length by 8. Passing the real size would
                // apply it twice.
                col->SetSize(Vector2{1.f, 1.f});
                col->SetBounciness(0.3f);
                // The tip is centred on the rim, so with its width of 20 it sticks out 10 beyond
                // the wheel's radius.
                GameObject* tip = Visual(wheel, "Tip", GeneratedSprites::Circle, Palette::Pin, Vector2{20.f, 20.f}, 6,
                                         Vector2{std::cos(rad) * w.radius, std::sin(rad) * w.radius});
                tip->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
            }
            manager->wheels.push_back(wheel);
        }
    }
    return group;
}

} // namespace

namespace {

/// Collects one line per value of a content file that is out of its bounds.
class ContentCheck {
public:
    // The file name is used only to begin the log lines.
    explicit ContentCheck(std::string file) : _file(std::move(file)) {}
    void Position(const std::string& field, float x, float y) {
        Within(field + ".x", x, -ContentLimits::MaxX, ContentLimits::MaxX);
        Within(field + ".y", y, -ContentLimits::MaxY, ContentLimits::MaxY);
    }
    void Size(const std::string& field, float v) {
        // Zero is refused and MaxSize itself is accepted. The finite test is explicit so that an
        // overflowed number is caught, whichever way the comparisons would turn out.
        if (!(std::isfinite(v) && v > 0.f && v <= ContentLimits::MaxSize))
            Fault(field + " = " + Text(v) + " is not a size from 0 to " + Text(ContentLimits::MaxSize));
    }
    void Count(const std::string& field, std::size_t n, std::size_t most) {
        if (n > most)
            Fault(field + " has " + std::to_string(n) + " entries; at most " + std::to_string(most) + " are taken");
    }
    /// Logs the faults (the first few, and how many more) and whether there were any.
    bool Passed() const {
        // Keeps a badly broken file from flooding the log: 8 faults give five full lines and one
        // that says 3 more. Each call logs again, so ask once per check.
        constexpr std::size_t kShown = 5;
        for (std::size_t i = 0; i < _faults.size() && i < kShown; ++i)
            Log::Error("[GameAssets] " + _file + ": " + _faults[i] + "; the file is refused");
        if (_faults.size() > kShown)
            Log::Error("[GameAssets] " + _file + ": " + std::to_string(_faults.size() - kShown) + " more faults");
        return _faults.empty();
    }

private:
    // JSON's number format drops the padding zeros that std::to_string would add. It writes a
    // non-finite number as null, so Within puts that case into words instead.
    static std::string Text(float v) { return json(v).dump(); }
    void Within(const std::string& field, float v, float low, float high) {
        // Both ends belong to the range, so a position exactly on the limit passes.
        if (!(std::isfinite(v) && v >= low && v <= high))
            Fault(field + " = " + (std::isfinite(v) ? Text(v) : std::string("a number too large or not finite")) +
                  " lies outside " + Text(low) + " to " + Text(high));
    }
    // Faults are gathered rather than returned at the first one, so a designer can mend several in
    // one go.
    void Fault(std::string text) { _faults.push_back(std::move(text)); }
    std::string _file;
    std::vector<std::string> _faults;
};

// A count over its limit does not end the check; positions and sizes are still looked at and
// reported. The spokes are not tested here because the parser has already clamped them.
bool CheckPinGroupLayout(const PinGroupLayout& l, const std::string& file) {
    ContentCheck check(file);
    check.Count("zones", l.zones.size(), ContentLimits::MaxZones);
    check.Count("pins", l.pins.size(), ContentLimits::MaxPins);
    check.Count("movePins", l.movePins.size(), ContentLimits::MaxMovingPins);
    check.Count("wheels", l.wheels.size(), ContentLimits::MaxWheels);
    check.Size("pinRadius", l.pinRadius);
    for (std::size_t i = 0; i < l.zones.size(); ++i) {
        const std::string at = "zones[" + std::to_string(i) + "]";
        check.Position(at, l.zones[i].x, l.zones[i].y);
        check.Size(at + ".w", l.zones[i].w);
        check.Size(at + ".h", l.zones[i].h);
    }
    for (std::size_t i = 0; i < l.pins.size(); ++i)
        check.Position("pins[" + std::to_string(i) + "]", l.pins[i].x, l.pins[i].y);
    for (std::size_t i = 0; i < l.movePins.size(); ++i) {
        const std::string at = "movePins[" + std::to_string(i) + "]";
        check.Position(at, l.movePins[i].x, l.movePins[i].y);
        check.Size(at + ".size[0]", l.movePins[i].w);
        check.Size(at + ".size[1]", l.movePins[i].h);
    }
    for (std::size_t i = 0; i < l.wheels.size(); ++i) {
        const std::string at = "wheels[" + std::to_string(i) + "]";
        check.Position(at, l.wheels[i].x, l.wheels[i].y);
        check.Size(at + ".radius", l.wheels[i].radius);
    }
    return check.Passed();
}

} // namespace

// Returns true only for a layout that passed the checks, and leaves `out` untouched otherwise.
// Parts with the wrong shape are skipped or given defaults, whereas numbers out of bounds refuse
// the whole text.
bool ParsePinGroupLayout(const std::string& text, PinGroupLayout& out, const std::string& file) {
    // The last argument turns exceptions off: broken text gives a discarded value, which is not an
    // object, so the test below refuses it as well.
    json j = json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("zones") || !j["zones"].is_array() || j["zones"].empty()) {
        Log::Error("[GameAssets] " + file +
                   ": a pin-group layout must be a JSON object with a non-empty \"zones\" array");
        return false;
    }
    PinGroupLayout l;
    l.name = (j.contains("name") && j["name"].is_string()) ? j["name"].get<std::string>() : std::string("PinGroup");
    l.pinRadius = Num(j, "pinRadius", 9.f);
    // Entries that are not objects are dropped, so the result can hold fewer zones than the array,
    // even none. LoadLayouts therefore counts the parsed zones, not the array's entries.
    for (auto& z : j["zones"])
        if (z.is_object()) l.zones.push_back({Num(z, "x"), Num(z, "y"), Num(z, "w", 100.f), Num(z, "h", 40.f)});
    if (auto it = j.find("pins"); it != j.end() && it->is_array())
        for (auto& p : *it)
            if (p.is_array() && p.size() >= 2 && p[0].is_number() && p[1].is_number())
                l.pins.push_back({p[0].get<float>(), p[1].get<float>()});
    if (auto it = j.find("movePins"); it != j.end() && it->is_array())
        for (auto& m : *it) {
            if (!m.is_object()) continue;
            // The default size is replaced as a pair: a size with one number, or with a wrong type
            // in either place, leaves both at 120 x 18.
            float w = 120.f, h = 18.f;
            if (auto s = m.find("size");
                s != m.end() && s->is_array() && s->size() >= 2 && (*s)[0].is_number() && (*s)[1].is_number()) {
                w = (*s)[0].get<float>();
                h = (*s)[1].get<float>();
            }
            l.movePins.push_back({Num(m, "x"), Num(m, "y"), w, h});
        }
    // The spokes are clamped while still a float, because converting a float that does not fit
    // into an int is undefined. So 1000000000 becomes 64, -3 becomes 0 and 4.7 becomes 4.
    if (auto it = j.find("wheels"); it != j.end() && it->is_array())
        for (auto& w : *it)
            if (w.is_object())
                l.wheels.push_back({Num(w, "x"), Num(w, "y"), Num(w, "radius", 90.f),
                                    static_cast<int>(std::clamp(Num(w, "spokes", 4.f), 0.f, 64.f))});
    if (!CheckPinGroupLayout(l, file)) return false;
    out = std::move(l);
    return true;
}

GameAssets& GameAssets::Get() {
    // Per environment: the sprites' textures keep renderer-side copies, so hosts on
    // two threads must not share them.
    static constinit ContextLocal<GameAssets, ContextScope::Environment> assets;
    return assets.Get();
}

GameAssets::GameAssets() {
    ball = Prefab("Ball", [](GameObject* parent) {
        GameObject* b = CreateGameObject("Ball", parent);
        b->tag = "Ball";
        float d = Field::BallRadius * 2.f;
        // The same pairing as for the pins, but in metres: scale 0.28 with a collider radius of
        // 0.5 gives the ball's 0.14.
        b->transform.localScale = Vector3{d, d, 1.f};
        // Order 10 draws balls over the pin groups, whose pictures use orders 1 to 6.
        AddSprite(b, GeneratedSprites::Circle, Palette::Ball, 10);
        auto* body = b->AddComponent<RigidBody2D>();
        body->SetMass(Field::BallMass);
        body->SetAngularDrag(Field::BallAngularDrag);
        // Asleep, a ball that came to a near stop on a pin's top would stay there.
        body->SetSleepingAllowed(false);
        auto* c = b->AddComponent<CircleCollider2D>();
        c->SetRadius(0.5f);
        // Balls knock each other with little bounce, so a crowd settles into a
        // heap that flows instead of fizzing; pins keep their own spring.
        c->SetBounciness(Field::BallBounciness);
        c->SetFriction(Field::BallFriction);
        c->SetCollisionLayers(Layers::Ball, Layers::BallMask);
        b->AddComponent<BallBasic>();
        b->AddComponent<RestBreaker>();
        return b;
    });
    floatingText = MakeFloatingTextPrefab();
    ballOutEffect = MakeBallOutEffectPrefab();
    LoadLayouts();
}

// Fills pinGroups and slots in template order. Slots that the index does not supply are added at
// the end in steps of 340 downward: with none given, three groups stand at y 230, -110 and -450.
void GameAssets::LoadLayouts() {
    // The layout index names the templates in order and the slot positions
    // (reference pixels local to the field); each template is its own file.
    std::vector<std::string> names = {"group_0", "group_1", "group_2"};
    if (auto index = Resources::ReadAsset("content/layout.json")) {
        json j = json::parse(*index, nullptr, false);
        if (!j.is_object())
            Log::Error("[GameAssets] content/layout.json is not a JSON object; using the built-in template list");
        // Templates and slots are judged by separate checks, so a fault in one does not discard
        // the other. An empty template list passes and replaces the built-in names, which leads to
        // the plain layout below.
        if (j.is_object() && j.contains("templates") && j["templates"].is_array()) {
            std::vector<std::string> listed;
            for (auto& n : j["templates"])
                if (n.is_string()) listed.push_back(n.get<std::string>());
            ContentCheck check("content/layout.json");
            check.Count("templates", listed.size(), ContentLimits::MaxTemplates);
            if (check.Passed()) names = std::move(listed);
        }
        if (j.is_object() && j.contains("slots") && j["slots"].is_array()) {
            std::vector<Vector2> listed;
            ContentCheck check("content/layout.json");
            check.Count("slots", j["slots"].size(), ContentLimits::MaxSlots);
            // The bound lets one entry more than the limit through at most. A huge array has
            // already been faulted by the count above, so reading the rest of it would only cost
            // time.
            for (std::size_t i = 0; i < j["slots"].size() && i <= ContentLimits::MaxSlots; ++i) {
                const json& s = j["slots"][i];
                // An entry that is not a pair of numbers is left out without a fault, and the
                // slots after it move up by one.
                if (s.is_array() && s.size() >= 2 && s[0].is_number() && s[1].is_number()) {
                    listed.push_back({s[0].get<float>(), s[1].get<float>()});
                    check.Position("slots[" + std::to_string(i) + "]", listed.back().x, listed.back().y);
                }
            }
            // Without slots of its own the field places the groups in one column.
            if (check.Passed()) slots = std::move(listed);
        }
    } else {
        Log::Error("[GameAssets] content/layout.json is missing; using the built-in template list");
    }
    for (const auto& name : names) {
        auto text = Resources::ReadAsset("content/pin_groups/" + name + ".json");
        PinGroupLayout layout;
        if (!text) {
            Log::Error("[GameAssets] pin-group layout " + name + " is missing");
            continue;
        }
        if (!ParsePinGroupLayout(*text, layout, "content/pin_groups/" + name + ".json")) continue;
        // Counts the groups accepted so far, not the place in the name list. If the second of
        // three templates is refused, the third one takes position 1 and is held to that
        // position's rule.
        std::size_t k = pinGroups.size();
        // The demand grows with the position: the first group needs 2 zones, the second 3, the
        // third 4. Reordering the templates can therefore turn an accepted file into a skipped
        // one.
        if (layout.zones.size() < k + 2) {
            Log::Error("[GameAssets] pin-group layout " + name + " needs at least " + std::to_string(k + 2) +
                       " zones at position " + std::to_string(k) + "; skipped");
            continue;
        }
        // The lambda captures the layout by value, since the local one is gone after this pass of
        // the loop while the prefab lives on.
        pinGroups.emplace_back(layout.name, [layout](GameObject* parent) { return BuildPinGroup(layout, parent); });
    }
    if (pinGroups.empty()) {
        // The field needs at least one template; a plain one keeps the game playable.
        Log::Error("[GameAssets] no usable pin-group layout; using a plain one");
        PinGroupLayout plain;
        plain.name = "plain";
        // Two zones are just what the rule above asks of a group at position 0.
        plain.zones = {{-250.f, 0.f, 110.f, 44.f}, {250.f, 0.f, 110.f, 44.f}};
        // Makes 36 pins in four staggered rows. Even rows run from x -440 to 440, odd ones are
        // shifted by 55 and run from -385 to 495; the rows stand at y -120, -40, 40 and 120.
        for (int r = 0; r < 4; ++r)
            for (int c = -4; c <= 4; ++c) plain.pins.push_back({c * 110.f + (r % 2) * 55.f, -120.f + r * 80.f});
        pinGroups.emplace_back(plain.name, [plain](GameObject* parent) { return BuildPinGroup(plain, parent); });
    }
    while (slots.size() < pinGroups.size()) slots.push_back({0.f, 230.f - 340.f * static_cast<float>(slots.size())});
}

} // namespace Kestrune::Game
