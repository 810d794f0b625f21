/*
 * Builds a small running scene from ordinary engine components and keeps it moving with three
 * behaviours. The build function makes the camera, glow, pins and canvas, then hands the pin
 * positions and the counter text to Dropper. Dropper creates the balls, holds them by Ref, and
 * swaps each one that leaves the field for a rising text that destroys itself. Pin positions
 * travel as plain copies, so moving a pin object later would not change what SimpleFall bounces
 * off.
 */
#include "engine/render/Demo.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/platform/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Kestrune::Engine::Demo {

namespace {

// Half the field in world units. 5.4 : 9.6 equals 9 : 16, so on a target of that aspect the
// camera, whose size is kHalfHeight, shows exactly the field's width.
constexpr float kHalfWidth = 5.4f;
constexpr float kHalfHeight = 9.6f;

/// Lets a ball fall and bounce off the pins when no physics world runs.
class SimpleFall : public Behaviour {
public:
    Vector2 velocity{};
    std::vector<Vector2> pins;
    float pinRadius = 0.f;
    float radius = 0.f;

    void Update() override {
        auto* body = gameObject()->GetComponent<RigidBody2D>();
        // Each ball carries both a body and this behaviour. While the body is simulated this one
        // must stand aside, or the ball would be moved twice.
        if (body && body->isSimulated()) return;
        const float dt = Time::deltaTime();
        velocity.y -= 9.81f * dt;
        Vector2 p = transform().position().xy() + velocity * dt;
        for (const Vector2& pin : pins) {
            const Vector2 d = p - pin;
            const float len = d.Length(), reach = radius + pinRadius;
            // A ball exactly on a pin's centre has no direction to be pushed in, and d / len would
            // divide by zero, so that pin is passed over for the frame.
            if (len > 0.f && len < reach) {
                const Vector2 n = d / len;
                // Moves the ball out to touching distance: with radii 0.22 and 0.18 reach is 0.4,
                // so a ball 0.3 from the pin shifts 0.1 outwards.
                p = pin + n * reach;
                const float vn = velocity.x * n.x + velocity.y * n.y;
                // Taking away 1.6 times the speed along n turns it round and keeps 0.6 of it: vn =
                // -5 becomes -5 + 8 = 3. The test for vn < 0 leaves alone a ball that is already
                // moving away, which would otherwise be thrown back at the pin.
                if (vn < 0.f) velocity = velocity - n * (1.6f * vn);
            }
        }
        transform().SetPosition(p);
    }
};

/// A "+1" that rises along its up axis and fades, then removes itself.
class FloatingText : public Behaviour {
public:
    float life = 0.8f;
    void Update() override {
        auto* text = gameObject()->GetComponent<TextRenderer>();
        transform().Translate(Vector3(transform().up() * (0.6f * Time::deltaTime())));
        if (text) {
            Color c = text->color();
            // Each frame removes a share of the remaining alpha: at 0.1 s a frame, 15 percent, so
            // 1 becomes 0.85. The min keeps a very long frame from pushing alpha below zero. About
            // 0.3 is left after 0.8 s, so it is the end of life that takes the text away.
            c.a += (0.f - c.a) * std::min(1.f, Time::deltaTime() * 1.5f);
            text->SetColor(c);
        }
        life -= Time::deltaTime();
        if (life <= 0.f) Destroy(gameObject());
    }
};

/// Drops a ball every few frames, removes the ones that left the field and keeps
/// the counter text up to date.
class Dropper : public Behaviour {
public:
    std::vector<Vector2> pins;
    float pinRadius = 0.18f;
    // Not owned. Null just skips the text; otherwise it must live as long as this behaviour.
    Text* counter = nullptr;
    int dropped = 0;

    void Update() override {
        // Counts frames, not time: 10 balls a second at 60 frames per second, 5 at 30.
        if (Time::frameCount() % 6 == 0) Drop();
        for (Ref<GameObject>& ball : _balls) {
            // The limit is -10.6, one unit under the lower edge, so a ball of radius 0.22 is fully
            // out of sight before it goes. Empty refs are skipped here and erased below.
            if (!ball || ball->transform.position().y > -kHalfHeight - 1.f) continue;
            Pop(ball->transform.position().xy());
            Destroy(ball.get());
        }
        std::erase_if(_balls, [](const Ref<GameObject>& b) { return !b; });
        if (counter) counter->SetText("balls " + std::to_string(_balls.size()) + " / dropped " + std::to_string(dropped));
    }

private:
    void Drop() {
        static const Color palette[] = {Color::Hex(0xFF6B6B), Color::Hex(0xFFD93D), Color::Hex(0x6BCB77), Color::Hex(0x4D96FF), Color::Hex(0xC77DFF)};
        GameObject* ball = CreateGameObject("Ball");
        const float radius = 0.22f;
        ball->transform.localPosition = {Random::Range(-3.5f, 3.5f), kHalfHeight - 0.8f, 0.f};
        // The circle sprite is one unit wide at scale 1, so the scale is the diameter.
        ball->transform.localScale = {radius * 2.f, radius * 2.f, 1.f};
        auto* sr = ball->AddComponent<SpriteRenderer>();
        sr->SetSprite(GeneratedSprites::Get(GeneratedSprites::Circle));
        // dropped is raised only at the end of Drop, so the first ball takes colour 0 and the
        // sixth takes it again.
        sr->SetColor(palette[dropped % 5]);
        sr->SetSortingOrder(2);
        auto* body = ball->AddComponent<RigidBody2D>();
        auto* collider = ball->AddComponent<CircleCollider2D>();
        collider->SetBounciness(0.5f);
        body->SetVelocity({Random::Range(-1.f, 1.f), 0.f});
        auto* fall = ball->AddComponent<SimpleFall>();
        fall->pins = pins;
        fall->pinRadius = pinRadius;
        fall->radius = radius;
        // Read back from the body, so both ways of falling start with the same random sideways
        // push.
        fall->velocity = body->velocity();
        _balls.push_back(ball);
        ++dropped;
    }

    void Pop(Vector2 where) {
        GameObject* t = CreateGameObject("+1");
        // Only x comes from the ball, which is already below the view; the text starts at y =
        // -8.8, where it can be seen.
        t->transform.localPosition = {where.x, -kHalfHeight + 0.8f, 0.f};
        auto* text = t->AddComponent<TextRenderer>();
        text->SetText("+1");
        text->SetFontSize(48);
        text->SetBold(true);
        text->SetColor(Color::Hex(0xFFF3B0));
        text->SetSortingOrder(5);
        t->AddComponent<FloatingText>();
    }

    std::vector<Ref<GameObject>> _balls;
};

GameObject* UiElement(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 position) {
    GameObject* o = CreateGameObject(name, parent);
    RectTransform::Of(o)->Place(anchor, size, position);
    return o;
}

} // namespace

void BuildFallingBallsScene() {
    GameObject* cameraObject = CreateGameObject("Main Camera");
    cameraObject->tag = "MainCamera";
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->SetOrthographicSize(kHalfHeight);
    camera->SetBackgroundColor(Color::Hex(0x14213D));

    // A soft glow behind the field.
    GameObject* glow = CreateGameObject("Glow");
    glow->transform.localScale = {12.f, 12.f, 1.f};
    auto* glowSprite = glow->AddComponent<SpriteRenderer>();
    glowSprite->SetSprite(GeneratedSprites::Get(GeneratedSprites::Glow));
    glowSprite->SetColor(Color{0.3f, 0.45f, 0.9f, 0.35f});
    glowSprite->SetSortingOrder(-10);

    GameObject* field = CreateGameObject("Pins");
    std::vector<Vector2> pins;
    const float pinRadius = 0.18f;
    for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 7; ++col) {
            // Odd rows shift by half the 1.4 spacing, so a ball that slips through one row meets a
            // pin in the next. Even rows span -4.2 to 4.2, odd ones -3.5 to 4.9, and the last row
            // lies at 5 - 10.4 = -5.4.
            const float x = -4.2f + static_cast<float>(col) * 1.4f + (row % 2 ? 0.7f : 0.f);
            const float y = 5.f - static_cast<float>(row) * 1.3f;
            if (x > kHalfWidth - 0.3f) continue;
            GameObject* pin = CreateGameObject("Pin", field);
            pin->transform.localPosition = {x, y, 0.f};
            pin->transform.localScale = {pinRadius * 2.f, pinRadius * 2.f, 1.f};
            auto* sr = pin->AddComponent<SpriteRenderer>();
            sr->SetSprite(GeneratedSprites::Get(GeneratedSprites::Circle));
            sr->SetColor(Color::Hex(0xE5E5E5));
            pin->AddComponent<CircleCollider2D>();
            // A child of the pin, so its scale multiplies the pin's: 0.36 * 1.6 = 0.576 units
            // across. The button recolours the children of the field, which leaves the rings as
            // they are.
            GameObject* ring = CreateGameObject("Ring", pin);
            ring->transform.localScale = {1.6f, 1.6f, 1.f};
            auto* rr = ring->AddComponent<SpriteRenderer>();
            rr->SetSprite(GeneratedSprites::Get(GeneratedSprites::Ring));
            rr->SetColor(Color{1.f, 1.f, 1.f, 0.25f});
            pins.push_back({x, y});
        }

    // The screen canvas: title, counter and a button that recolours the pins.
    GameObject* canvasObject = CreateGameObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    GameObject* bar = UiElement("Top bar", canvasObject, {0.5f, 1.f}, {1080.f, 220.f}, {0.f, -110.f});
    bar->AddComponent<Image>()->SetColor(Color{0.f, 0.f, 0.f, 0.35f});
    GameObject* title = UiElement("Title", bar, {0.5f, 0.5f}, {1000.f, 110.f}, {0.f, 30.f});
    auto* titleText = title->AddComponent<Text>();
    titleText->SetText("Kestrune");
    titleText->SetFontSize(84);
    titleText->SetBold(true);
    titleText->SetAlignment(TextAnchor::MiddleCenter);
    titleText->raycastTarget = false;
    GameObject* counterObject = UiElement("Counter", bar, {0.5f, 0.5f}, {1000.f, 60.f}, {0.f, -60.f});
    auto* counter = counterObject->AddComponent<Text>();
    counter->SetFontSize(40);
    counter->SetAlignment(TextAnchor::MiddleCenter);
    counter->SetColor(Color::Hex(0xBFD7FF));
    counter->raycastTarget = false;

    GameObject* buttonObject = UiElement("Button", canvasObject, {0.5f, 0.f}, {520.f, 140.f}, {0.f, 160.f});
    auto* buttonImage = buttonObject->AddComponent<Image>();
    buttonImage->SetSprite(GeneratedSprites::Get(GeneratedSprites::RoundedRect));
    // Sliced drawing uses the sprite's borders, so the corners stay round when the square sprite
    // fills a 520 by 140 button.
    buttonImage->type = ImageType::Sliced;
    buttonImage->SetColor(Color::Hex(0xFF8C42));
    auto* button = buttonObject->AddComponent<Button>();
    GameObject* label = UiElement("Label", buttonObject, {0.5f, 0.5f}, {520.f, 140.f}, {});
    auto* labelText = label->AddComponent<Text>();
    labelText->SetText("Recolour");
    labelText->SetFontSize(56);
    labelText->SetBold(true);
    labelText->SetAlignment(TextAnchor::MiddleCenter);
    // The label covers the whole button, so it must let presses through to the button beneath.
    labelText->raycastTarget = false;
    // The listener may run after the field is destroyed; a Ref can be tested for that, a raw
    // pointer could not.
    Ref<GameObject> fieldRef = field;
    button->onClick.AddListener([fieldRef] {
        if (!fieldRef) return;
        const Color c{Random::Range(0.5f, 1.f), Random::Range(0.5f, 1.f), Random::Range(0.5f, 1.f), 1.f};
        for (GameObject* pin : fieldRef->children())
            if (auto* sr = pin->GetComponent<SpriteRenderer>()) sr->SetColor(c);
    });

    GameObject* dropperObject = CreateGameObject("Dropper");
    auto* dropper = dropperObject->AddComponent<Dropper>();
    dropper->pins = pins;
    dropper->pinRadius = pinRadius;
    dropper->counter = counter;
}

} // namespace Kestrune::Engine::Demo
