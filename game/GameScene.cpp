#include "game/GameScene.h"

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/SpriteRenderer.h"
#include "game/BallSpawner.h"
#include "game/BuffManager.h"
#include "game/Effects.h"
#include "game/GameAssets.h"
#include "game/GameFeedback.h"
#include "game/GameManager.h"
#include "game/GameUi.h"
#include "game/Palette.h"

#include <cmath>

namespace Kestrune::Game {

using namespace Engine;

namespace {

GameObject* Solid(const char* name, const char* tag, Vector2 center, Vector2 size, Color color, bool trigger = false,
                  float angle = 0.f) {
    GameObject* o = CreateGameObject(name);
    o->tag = tag;
    o->transform.localPosition = Vector3{center.x, center.y, 0.f};
    o->transform.localRotation = angle;
    auto* box = o->AddComponent<BoxCollider2D>();
    box->SetSize(size);
    box->SetTrigger(trigger);
    if (color.a > 0.f) {
        GameObject* v = CreateGameObject("Visual", o);
        v->transform.localScale = Vector3{size.x, size.y, 1.f};
        auto* r = v->AddComponent<SpriteRenderer>();
        r->SetSprite(GeneratedSprites::Get(GeneratedSprites::Square));
        r->SetColor(color);
        r->SetSortingOrder(2);
    }
    return o;
}

void Decor(const char* sprite, Vector2 center, Vector2 size, Color color, int order, float angle = 0.f) {
    GameObject* o = CreateGameObject("Decor");
    o->transform.localPosition = Vector3{center.x, center.y, 0.f};
    o->transform.localScale = Vector3{size.x, size.y, 1.f};
    o->transform.localRotation = angle;
    auto* r = o->AddComponent<SpriteRenderer>();
    r->SetSprite(GeneratedSprites::Get(sprite));
    r->SetColor(color);
    r->SetSortingOrder(order);
}

// The dome over the field: balls rising from the launcher meet it and ride it
// sideways, the further the stronger the launch, so the gauge decides where they
// come down.
void BuildGuide() {
    constexpr Vector2 center{0.f, 3.2f};
    constexpr float radius = Field::HalfWidth;
    constexpr int segments = 48;
    // Solid segments 0.3 m thick outside the arc, so the inner face is the arc and
    // no ball can pass through it within one physics step at launch speed.
    constexpr float thickness = 0.3f;
    GameObject* guide = CreateGameObject("Guide");
    std::vector<Vector2> points;
    for (int i = 0; i <= segments; ++i) {
        float a = 3.14159265f * static_cast<float>(i) / segments;
        points.push_back({center.x + std::cos(a) * radius, center.y + std::sin(a) * radius});
    }
    for (int i = 0; i < segments; ++i) {
        Vector2 a = points[static_cast<std::size_t>(i)], b = points[static_cast<std::size_t>(i + 1)];
        Vector2 mid = (a + b) * 0.5f;
        Vector2 d = b - a;
        float angle = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
        Vector2 outward = (mid - center) / (mid - center).Length();
        auto* box = guide->AddComponent<BoxCollider2D>();
        box->SetSize(Vector2{d.Length() + 0.04f, thickness});
        box->SetOffset(mid + outward * (thickness * 0.5f));
        box->SetAngle(angle);
        box->SetFriction(0.f);
        box->SetBounciness(0.1f);
        Decor(GeneratedSprites::Square, mid, Vector2{d.Length() + 0.02f, 0.09f}, Palette::Guide, 3, angle);
    }
}

BallSpawner* BuildField() {
    GameObject* cam = CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    // A little more than the field fits on the screen, shifted down, so the power
    // gauge and the bottom banner get a strip of their own below the floor.
    cam->transform.localPosition = Vector3{0.f, -0.6f, -10.f};
    auto* camera = cam->AddComponent<Camera>();
    camera->SetOrthographicSize(Field::HalfHeight + 0.6f);
    camera->SetBackgroundColor(Palette::Background);

    Decor(GeneratedSprites::RoundedRect, {0.f, -0.6f}, {10.6f, 16.4f}, Palette::FieldPanel, -10);

    Solid("LeftBorder", "LeftBorder", {-Field::HalfWidth - 0.1f, 0.8f}, {0.4f, 17.6f}, Palette::Wall);
    Solid("RightBorder", "RightBorder", {Field::HalfWidth + 0.1f, 0.8f}, {0.4f, 17.6f}, Palette::Wall);
    BuildGuide();

    // The bottom row, left to right: an exit, a floor that carries balls right into
    // the cup, the cup, a floor that carries balls right into the other exit.
    const float y = Field::FloorY;
    Solid("ExitLeft", "Out", {-4.85f, y - 0.35f}, {1.1f, 0.7f}, Color(Palette::Exit.r, Palette::Exit.g, Palette::Exit.b, 0.85f), true);
    Solid("FloorLeft", "Bottom", {-2.65f, y - 0.15f}, {3.3f, 0.3f}, Palette::Floor);
    Solid("Cup", "In", {-0.1f, y - 0.45f}, {1.8f, 0.5f}, Color(Palette::Cup.r, Palette::Cup.g, Palette::Cup.b, 0.85f), true);
    Solid("CupWall", "Untagged", {0.86f, y + 0.05f}, {0.12f, 0.7f}, Palette::Cup);
    Solid("FloorRight", "Bottom", {2.55f, y - 0.15f}, {3.3f, 0.3f}, Palette::Floor);
    Solid("ExitRight", "Out", {4.85f, y - 0.35f}, {1.1f, 0.7f}, Color(Palette::Exit.r, Palette::Exit.g, Palette::Exit.b, 0.85f), true);
    Solid("BottomBorder", "BottomBorder", {0.f, -9.0f}, {Field::HalfWidth * 2.f + 1.f, 0.6f}, Color::Clear(), true);

    // The launcher sits top left, under the dome's left end.
    GameObject* launcher = CreateGameObject("Launcher");
    launcher->transform.localPosition = Vector3{-4.6f, 3.4f, 0.f};
    auto* spawner = launcher->AddComponent<BallSpawner>();
    spawner->ballPref = &GameAssets::Get().ball;
    Decor(GeneratedSprites::RoundedRect, {-4.6f, 3.1f}, {0.5f, 0.5f}, Palette::Accent, 8);
    Decor(GeneratedSprites::Circle, {-4.6f, 3.4f}, {0.34f, 0.34f}, Palette::Background, 9);

    // The pin field: reference pixels under a 0.01 scale, so 1080 px span the screen.
    GameObject* front = CreateGameObject("frontCanvas");
    front->transform.localScale = Vector3{0.01f, 0.01f, 1.f};
    GameObject* buffObject = CreateGameObject("BuffManager");
    auto* buff = buffObject->AddComponent<BuffManager>();
    buff->frontCanvas = front;
    for (const auto& p : GameAssets::Get().pinGroups) buff->pinGroupPref.push_back(&p);
    buff->pinGroupPos = GameAssets::Get().slots;
    CreateGameObject("PinManager")->AddComponent<PinManager>();

    GameObject* texts = CreateGameObject("TextManager");
    texts->AddComponent<TextManager>()->textPref = &GameAssets::Get().floatingText;
    GameObject* effects = CreateGameObject("PSManager");
    effects->AddComponent<PSManager>()->ps.push_back(&GameAssets::Get().ballOutEffect);
    return spawner;
}

} // namespace

void BuildGameScene() {
    BallSpawner* spawner = BuildField();
    GameUi ui = BuildGameUi();
    GameObject* managerObject = CreateGameObject("GameManager");
    auto* gm = managerObject->AddComponent<GameManager>();
    gm->balltxt = ui.balls;
    gm->Pointtxt = ui.points;
    gm->besttxt = ui.best;
    gm->playtxt = ui.inPlay;
    gm->startCanvas = ui.startCanvas;
    gm->changePanel = ui.changePanel;
    gm->gaugeSlider = ui.gauge;
    BindGameUi(ui, gm, spawner);
    managerObject->AddComponent<GameFeedback>()->ui = ui;
}

void RegisterGameScene() { SceneManager::Register(kGameSceneIndex, "Game", [] { BuildGameScene(); }); }

} // namespace Kestrune::Game
