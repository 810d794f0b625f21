#include "game/GameUi.h"

#include "engine/core/World.h"
#include "engine/fx/Animator.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/BallSpawner.h"
#include "game/GameManager.h"
#include "game/Palette.h"

namespace Kestrune::Game {

using namespace Engine;

namespace {

GameObject* Node(const char* name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 pos = {}) {
    GameObject* o = CreateGameObject(name, parent);
    RectTransform::Of(o)->Place(anchor, size, pos);
    return o;
}

GameObject* FillNode(const char* name, GameObject* parent) {
    GameObject* o = CreateGameObject(name, parent);
    RectTransform::Of(o)->Stretch();
    return o;
}

Image* AddImage(GameObject* o, Color color, const char* sprite = GeneratedSprites::RoundedRect) {
    auto* img = o->AddComponent<Image>();
    img->SetColor(color);
    if (sprite) {
        img->SetSprite(GeneratedSprites::Get(sprite));
        if (std::string(sprite) == GeneratedSprites::RoundedRect) img->type = ImageType::Sliced;
    }
    return img;
}

Text* AddText(GameObject* o, const std::string& text, int size, Color color, TextAnchor align = TextAnchor::MiddleCenter, bool bold = false) {
    auto* t = o->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetColor(color);
    t->SetAlignment(align);
    t->SetBold(bold);
    t->raycastTarget = false;
    return t;
}

Button* MakeButton(GameObject* parent, const char* name, const std::string& label, Vector2 anchor, Vector2 size, Vector2 pos, Color color,
                   int fontSize = 56) {
    GameObject* b = Node(name, parent, anchor, size, pos);
    AddImage(b, color);
    auto* button = b->AddComponent<Button>();
    AddText(FillNode("Label", b), label, fontSize, Palette::Text, TextAnchor::MiddleCenter, true);
    return button;
}

// A label over a value, as the HUD and the game-over panel show them.
Text* Counter(GameObject* parent, const char* name, const std::string& label, Vector2 anchor, Vector2 pos, int valueSize) {
    GameObject* group = Node(name, parent, anchor, {300.f, 150.f}, pos);
    AddText(Node("Label", group, {0.5f, 1.f}, {300.f, 50.f}, {0.f, -25.f}), label, 32, Palette::TextDim, TextAnchor::MiddleCenter, true);
    return AddText(Node("Value", group, {0.5f, 0.f}, {300.f, 100.f}, {0.f, 50.f}), "0", valueSize, Palette::Text, TextAnchor::MiddleCenter,
                   true);
}

AnimationClip BannerClip() {
    // Drops in from above, holds, and leaves; the idle pose is off screen.
    AnimationClip clip;
    clip.animateScale = false;
    clip.keys = {
        {0.00f, {0.f, 1150.f, 0.f}, Vector3::One(), 1.f},
        {0.30f, {0.f, 420.f, 0.f}, Vector3::One(), 1.f},
        {1.40f, {0.f, 420.f, 0.f}, Vector3::One(), 1.f},
        {1.80f, {0.f, 1150.f, 0.f}, Vector3::One(), 1.f},
    };
    return clip;
}

} // namespace

GameUi BuildGameUi() {
    GameUi ui;

    // HUD: always on, under the start canvas.
    ui.hudCanvas = CreateGameObject("HudCanvas");
    ui.hudCanvas->AddComponent<Canvas>()->sortingOrder = 5;
    GameObject* top = Node("TopBar", ui.hudCanvas, {0.5f, 1.f}, {1080.f, 170.f}, {0.f, -85.f});
    AddImage(top, Color(0.f, 0.f, 0.f, 0.35f), nullptr)->raycastTarget = false;
    ui.balls = Counter(top, "Balls", "BALLS", {0.18f, 0.5f}, {}, 64);
    ui.points = Counter(top, "Points", "POINTS", {0.5f, 0.5f}, {}, 72);
    ui.best = Counter(top, "Best", "BEST", {0.82f, 0.5f}, {}, 64);

    // The power gauge: held while the launcher fires; released, it falls back to 0.
    GameObject* gaugeObject = Node("PowerGauge", ui.hudCanvas, {0.5f, 0.f}, {740.f, 80.f}, {70.f, 235.f});
    AddText(Node("Caption", gaugeObject, {0.f, 0.5f}, {200.f, 60.f}, {-115.f, 0.f}), "POWER", 36, Palette::TextDim, TextAnchor::MiddleCenter, true);
    GameObject* track = FillNode("Background", gaugeObject);
    AddImage(track, Palette::Wall);
    GameObject* fillArea = FillNode("FillArea", gaugeObject);
    RectTransform::Of(fillArea)->Stretch(8.f);
    GameObject* fill = FillNode("Fill", fillArea);
    AddImage(fill, Palette::Accent)->raycastTarget = false;
    GameObject* handleArea = FillNode("HandleArea", gaugeObject);
    RectTransform::Of(handleArea)->Stretch(0.f);
    GameObject* handle = Node("Handle", handleArea, {0.f, 0.5f}, {100.f, 100.f});
    AddImage(handle, Palette::Text, GeneratedSprites::Circle);
    ui.gauge = gaugeObject->AddComponent<Slider>();
    ui.gauge->fillRect = RectTransform::Of(fill);
    ui.gauge->handleRect = RectTransform::Of(handle);
    ui.gauge->SetInteractable(false);

    // The layout-change banner.
    ui.changePanel = Node("ChangePanel", ui.hudCanvas, {0.5f, 0.5f}, {860.f, 170.f}, {0.f, 1150.f});
    AddImage(ui.changePanel, Palette::Accent)->raycastTarget = false;
    AddText(FillNode("Label", ui.changePanel), "NEW LAYOUT!", 80, Palette::Text, TextAnchor::MiddleCenter, true);
    ui.changePanel->AddComponent<Animator>()->SetClip("isChange", BannerClip());

    // The start canvas: start panel (child 0) and game-over panel (child 1).
    ui.startCanvas = CreateGameObject("StartCanvas");
    ui.startCanvas->AddComponent<Canvas>()->sortingOrder = 20;

    GameObject* startPanel = FillNode("StartPanel", ui.startCanvas);
    AddImage(startPanel, Palette::Dim, nullptr);
    GameObject* title = Node("Title", startPanel, {0.5f, 0.5f}, {1000.f, 520.f}, {0.f, 330.f});
    AddText(Node("Name", title, {0.5f, 1.f}, {1000.f, 200.f}, {0.f, -100.f}), "KESTRUNE", 150, Palette::Buff, TextAnchor::MiddleCenter, true);
    AddText(Node("Hint", title, {0.5f, 0.f}, {900.f, 260.f}, {0.f, 150.f}),
            "Hold the POWER gauge to launch harder.\nBalls in the cup come back.\nLit zones release extra balls.", 44, Palette::Text);
    ui.startButton = MakeButton(startPanel, "StartButton", "TAP TO START", {0.5f, 0.5f}, {640.f, 170.f}, {0.f, -180.f}, Palette::ButtonGreen, 64);

    GameObject* finalPanel = FillNode("FinalPanel", ui.startCanvas);
    AddImage(finalPanel, Palette::Dim, nullptr);
    AddText(Node("GameOverTitle", finalPanel, {0.5f, 0.5f}, {1000.f, 180.f}, {0.f, 560.f}), "GAME OVER", 120, Palette::Text,
            TextAnchor::MiddleCenter, true);
    Counter(finalPanel, "ScoreGroup", "SCORE", {0.5f, 0.5f}, {-200.f, 330.f}, 96);
    Counter(finalPanel, "BestGroup", "BEST", {0.5f, 0.5f}, {200.f, 330.f}, 96);

    GameObject* retryPanel = Node("RetryPanel", finalPanel, {0.5f, 0.5f}, {900.f, 400.f}, {0.f, -60.f});
    ui.retryButton = MakeButton(retryPanel, "RetryButton", "RETRY", {0.5f, 0.5f}, {560.f, 170.f}, {}, Palette::Button, 64);

    GameObject* continuePanel = Node("ContinuePanel", finalPanel, {0.5f, 0.5f}, {900.f, 520.f}, {0.f, -90.f});
    ui.continueButton = MakeButton(continuePanel, "ContinueButton", "CONTINUE  +9 BALLS", {0.5f, 1.f}, {760.f, 170.f}, {0.f, -85.f},
                                   Palette::ButtonGreen, 56);
    ui.declineButton = MakeButton(continuePanel, "NoThanks", "NO THANKS", {0.5f, 0.f}, {440.f, 120.f}, {0.f, 90.f}, Palette::ButtonGrey, 44);

    GameObject* loadingPanel = FillNode("LoadingPanel", finalPanel);
    AddImage(loadingPanel, Palette::Panel, nullptr);
    AddText(FillNode("Label", loadingPanel), "Loading video...", 64, Palette::Text, TextAnchor::MiddleCenter, true);

    // What the scene shows before the first frame: the start panel; every panel of
    // the game-over screen waits hidden.
    ui.declineButton->gameObject()->SetActive(false);
    retryPanel->SetActive(false);
    continuePanel->SetActive(false);
    loadingPanel->SetActive(false);
    finalPanel->SetActive(false);
    return ui;
}

void BindGameUi(const GameUi& ui, GameManager* gm, BallSpawner* spawner) {
    spawner->slider = ui.gauge;
    ui.gauge->onValueChanged.AddListener([spawner](float v) { spawner->PowerControl(v); });
    // A controller whose Start failed is half set up: its controls do nothing.
    auto to = [gm](void (GameManager::*click)()) {
        return [gm, click] {
            if (!gm->startFailed()) (gm->*click)();
        };
    };
    ui.startButton->onClick.AddListener(to(&GameManager::ClickToStart));
    ui.retryButton->onClick.AddListener(to(&GameManager::ClickToRetry));
    ui.continueButton->onClick.AddListener(to(&GameManager::ClickToContinue));
    ui.declineButton->onClick.AddListener(to(&GameManager::ClickToRetry));
}

} // namespace Kestrune::Game
