#include "game/GameScene.h"

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/SpriteRenderer.h"
#include "game/AimingCue.h"
#include "game/BallSpawner.h"
#include "game/BuffManager.h"
#include "game/Effects.h"
#include "game/GameAssets.h"
#include "game/GameFeedback.h"
#include "game/GameManager.h"
#include "game/GameProgress.h"
#include "game/GameUi.h"
#include "game/Juice.h"
#include "game/Palette.h"
#include "game/Shop.h"
#include "game/Tutorial.h"

#include <cmath>
#include <initializer_list>
#include <vector>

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

// The dome over the field, a half circle that meets both walls where they are
// upright. The launcher fires straight up along the left wall, so a ball enters
// the dome along its face and rides it, leaving it the higher the stronger the
// launch; where it comes down then follows the gauge smoothly.
GameObject* BuildGuide() {
    constexpr Vector2 center = Field::DomeCenter;
    constexpr float radius = Field::DomeRadius;
    constexpr int segments = 96;
    GameObject* guide = CreateGameObject("Guide");
    // Left end to right end, clockwise, so that the one-sided chain faces the
    // field. Separate pieces would catch a riding ball on their corners and throw
    // it off at a point that jumps with the launch power.
    std::vector<Vector2> points;
    for (int i = 0; i <= segments; ++i) {
        float a = 3.14159265f * static_cast<float>(segments - i) / segments;
        points.push_back({center.x + std::cos(a) * radius, center.y + std::sin(a) * radius});
    }
    auto* chain = guide->AddComponent<EdgeCollider2D>();
    chain->SetPoints(points);
    chain->SetOneSided(true);
    chain->SetFriction(0.f);
    chain->SetBounciness(0.f);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        Vector2 a = points[i], b = points[i + 1];
        Vector2 d = b - a;
        Vector2 outward = ((a + b) * 0.5f - center) / ((a + b) * 0.5f - center).Length();
        // The line is drawn just outside the face, so a riding ball touches it.
        Decor(GeneratedSprites::Square, (a + b) * 0.5f + outward * 0.045f, Vector2{d.Length() + 0.02f, 0.09f},
              Palette::Guide, 3, std::atan2(d.y, d.x) * Mathf::Rad2Deg);
    }
    return guide;
}

// The ramp between the cup and the right exit: its top falls toward the cup, so
// a ball that lands on it rolls into the cup; it has no flat top to rest on.
void BuildRamp() {
    const float y = Field::FloorY;
    GameObject* o = CreateGameObject("Ramp");
    auto* poly = o->AddComponent<PolygonCollider2D>();
    poly->SetPoints({{Field::CupTo, y - 0.3f},
                     {Field::ExitRightFrom, y - 0.3f},
                     {Field::ExitRightFrom, y + Field::RampRise},
                     {Field::CupTo, y}});
    poly->SetFriction(0.f);
    const float len = std::hypot(Field::ExitRightFrom - Field::CupTo, Field::RampRise);
    const float angle = std::atan2(Field::RampRise, Field::ExitRightFrom - Field::CupTo) * Mathf::Rad2Deg;
    Decor(GeneratedSprites::Square, {(Field::CupTo + Field::ExitRightFrom) * 0.5f, y - 0.15f},
          {Field::ExitRightFrom - Field::CupTo, 0.3f}, Palette::Cup, 2);
    Decor(GeneratedSprites::Square, {(Field::CupTo + Field::ExitRightFrom) * 0.5f, y + Field::RampRise * 0.5f - 0.04f},
          {len, 0.08f}, Palette::Cup, 2, angle);
}

// The launch tube's inner wall: a thin bar with a round top, so that a ball
// coming down on it rolls off to one side.
GameObject* BuildTube() {
    constexpr float w = Field::TubeWidth;
    const float x = Field::TubeFace - w * 0.5f;
    const float straightTop = Field::TubeTop - w * 0.5f;
    GameObject* o = CreateGameObject("LaunchTube");
    o->transform.localPosition = Vector3{x, 0.f, 0.f};
    auto* box = o->AddComponent<BoxCollider2D>();
    box->SetSize(Vector2{w, straightTop - Field::TubeBottom});
    box->SetOffset(Vector2{0.f, (straightTop + Field::TubeBottom) * 0.5f});
    box->SetFriction(0.f);
    auto* cap = o->AddComponent<CircleCollider2D>();
    cap->SetRadius(w * 0.5f);
    cap->SetOffset(Vector2{0.f, straightTop});
    cap->SetFriction(0.f);
    Decor(GeneratedSprites::Square, {x, (straightTop + Field::TubeBottom) * 0.5f}, {w, straightTop - Field::TubeBottom},
          Palette::Guide, 3);
    Decor(GeneratedSprites::Circle, {x, straightTop}, {w, w}, Palette::Guide, 3);
    return o;
}

/// The solid shapes on these objects: what a launch meets before it comes down.
std::vector<const Collider2D*> ShapesOf(std::initializer_list<GameObject*> objects) {
    std::vector<const Collider2D*> out;
    for (GameObject* o : objects)
        for (auto& c : o->components())
            if (auto* col = dynamic_cast<const Collider2D*>(c.get()); col && !col->isTrigger()) out.push_back(col);
    return out;
}

BallSpawner* BuildField(std::vector<const Collider2D*>& launchShapes) {
    GameObject* cam = CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    // A little more than the field fits on the screen, shifted down, so the power
    // gauge and the bottom banner get a strip of their own below the floor.
    cam->transform.localPosition = Vector3{0.f, -0.6f, -10.f};
    auto* camera = cam->AddComponent<Camera>();
    camera->SetOrthographicSize(Field::HalfHeight + 0.6f);
    camera->SetBackgroundColor(Palette::Background);

    Decor(GeneratedSprites::RoundedRect, {0.f, -0.6f}, {10.6f, 16.4f}, Palette::FieldPanel, -10);

    constexpr float wallTop = 9.6f;
    constexpr Vector2 wall{0.4f, wallTop - Field::WallBottom};
    const float wallY = (wallTop + Field::WallBottom) * 0.5f;
    GameObject* left =
        Solid("LeftBorder", "LeftBorder", {-Field::WallInner - wall.x * 0.5f, wallY}, wall, Palette::Wall);
    GameObject* right =
        Solid("RightBorder", "RightBorder", {Field::WallInner + wall.x * 0.5f, wallY}, wall, Palette::Wall);
    GameObject* guide = BuildGuide();
    GameObject* tube = BuildTube();
    launchShapes = ShapesOf({left, right, guide, tube});

    // The bottom row (Field::Floors): the gutter, the cup, the ramp and the right exit.
    const float y = Field::FloorY;
    const Color exit(Palette::Exit.r, Palette::Exit.g, Palette::Exit.b, 0.85f);
    auto floor = [](const char* name, const Field::Span& s) {
        Solid(name, "Bottom", {(s.from + s.to) * 0.5f, (s.top + s.bottom) * 0.5f}, {s.to - s.from, s.top - s.bottom},
              Palette::Floor);
    };
    // A gap's exit sits a little below the floor, so a ball hopping the gap
    // misses it and only one that drops in is lost.
    auto gap = [&](const char* name, float from, float to) {
        Solid(name, "Out", {(from + to) * 0.5f, y - 0.35f}, {to - from, 0.5f}, exit, true);
    };
    for (int i = 0; i < Field::GutterPieces; ++i) {
        const Field::Span& piece = Field::Floors[static_cast<std::size_t>(i)];
        floor("Floor", piece);
        if (i + 1 >= Field::GutterPieces) continue;
        gap(i == 0 ? "ExitLeft" : "Exit", piece.to, Field::Floors[static_cast<std::size_t>(i + 1)].from);
    }
    Solid("Cup", "In", {(Field::CupFrom + Field::CupTo) * 0.5f, y - 0.45f}, {Field::CupTo - Field::CupFrom, 0.5f},
          Color(Palette::Cup.r, Palette::Cup.g, Palette::Cup.b, 0.85f), true);
    BuildRamp();
    const float rightEnd = Field::HalfWidth + 0.1f;
    Solid("ExitRight", "Out", {(Field::ExitRightFrom + rightEnd) * 0.5f, y - 0.35f},
          {rightEnd - Field::ExitRightFrom, 0.7f}, exit, true);
    Solid("BottomBorder", "BottomBorder", {0.f, -9.0f}, {Field::HalfWidth * 2.f + 1.f, 0.6f}, Color::Clear(), true);

    // The launcher sits against the left wall at the foot of the tube.
    GameObject* launcher = CreateGameObject("Launcher");
    launcher->transform.localPosition = Vector3{Field::Launcher.x, Field::Launcher.y, 0.f};
    auto* spawner = launcher->AddComponent<BallSpawner>();
    spawner->ballPref = &GameAssets::Get().ball;
    Decor(GeneratedSprites::RoundedRect, {Field::Launcher.x, Field::Launcher.y - 0.3f}, {0.4f, 0.5f}, Palette::Accent,
          8);
    Decor(GeneratedSprites::Circle, Field::Launcher, {0.32f, 0.32f}, Palette::Background, 9);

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
    std::vector<const Collider2D*> launchShapes;
    BallSpawner* spawner = BuildField(launchShapes);
    GameUi ui = BuildGameUi();
    auto* cue = CreateGameObject("AimingCue")->AddComponent<AimingCue>();
    cue->shapes = std::move(launchShapes);
    cue->gauge = ui.gauge;
    cue->spawner = spawner;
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
    GameProgress::Build(ui, managerObject);
    Shop::Build();
    Juice::Build();
    Tutorial::Build(ui);
}

void RegisterGameScene() {
    SceneManager::Register(kGameSceneIndex, "Game", [] { BuildGameScene(); });
}

} // namespace Kestrune::Game
