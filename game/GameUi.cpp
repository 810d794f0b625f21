/*
 * Builds the canvases of the game scene in code and wires their controls to the controller and the
 * launcher. BuildGameUi fills one GameUi record: first the HUD, then the start canvas with its
 * start panel and game-over panel. BindGameUi takes the finished record and attaches the
 * listeners, so it must run after the build. The order in which children are created matters
 * throughout, since the controller finds several of them by index and later siblings cover earlier
 * ones.
 */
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
#include "framework/ui/PauseMenu.h"
#include "framework/ui/Spinner.h"
#include "framework/ui/UiKit.h"
#include "game/BallSpawner.h"
#include "game/GameArt.h"
#include "game/GameManager.h"
#include "game/Palette.h"

namespace Kestrune::Game {

using namespace Engine;
using namespace UiKit;

namespace {

// The banner drops from 1150 to 420 in 0.3 s, holds for 1.1 s and takes 0.4 s to go back up. The
// first and last keys equal the position BuildHud gives the ChangePanel node; change one without
// the other and the banner jumps when the clip starts.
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

// One corner of the HUD: a large counter over a small one, in the free space
// above the dome's shoulder, aligned to the screen's edge.
struct CornerTexts {
    Text* large;
    Text* small;
};
// Builds both corners from one layout, mirrored by `left`, and returns just the two value texts,
// since the labels never change here. Both values start at "0".
CornerTexts HudCorner(GameObject* hud, const char* name, bool left, const char* largeLabel, const char* smallLabel) {
    const TextAnchor align = left ? TextAnchor::MiddleLeft : TextAnchor::MiddleRight;
    const Vector2 size{300.f, 230.f};
    // The sideways offset is half the group's width, 150, plus a margin of 34; the 129 downwards
    // is half its height, 115, plus 14.
    GameObject* group = Node(name, hud, {left ? 0.f : 1.f, 1.f}, size, {left ? 184.f : -184.f, -129.f});
    // `top` is measured down from the group's upper edge and turned into a centre position. The
    // large value, with top 38 and height 84, is centred at -80 and ends at 122, just above the
    // small label at 128. The last row ends at 222, within the group's 230.
    auto row = [&](const char* rowName, float top, float height) {
        return Node(rowName, group, {0.5f, 1.f}, {size.x, height}, {0.f, -top - height * 0.5f});
    };
    AddText(row("LargeLabel", 0.f, 40.f), largeLabel, 28, Palette::TextDim, align, true);
    Text* large = AddText(row("LargeValue", 38.f, 84.f), "0", 72, Palette::Text, align, true);
    AddText(row("SmallLabel", 128.f, 36.f), smallLabel, 26, Palette::TextDim, align, true);
    Text* small = AddText(row("SmallValue", 162.f, 60.f), "0", 50, Palette::Text, align, true);
    return {large, small};
}

void BuildHud(GameUi& ui) {
    ui.hudCanvas = CreateGameObject("HudCanvas");
    // Three canvases share the screen by this number: the juice canvas with its flash and toast at
    // 4, the HUD at 5, and the start canvas at 20 over both.
    ui.hudCanvas->AddComponent<Canvas>()->sortingOrder = 5;
    // The dome's top stays clear: strong launches are seen all the way up.
    CornerTexts left = HudCorner(ui.hudCanvas, "Balls", true, "BALLS", "IN PLAY");
    ui.balls = left.large;
    ui.inPlay = left.small;
    ui.inPlay->SetColor(Palette::Ball);
    CornerTexts right = HudCorner(ui.hudCanvas, "Points", false, "POINTS", "BEST");
    ui.points = right.large;
    ui.best = right.small;

    // The power gauge: held while the launcher fires; released, it falls back to 0.
    GameObject* gaugeObject = Node("PowerGauge", ui.hudCanvas, {0.5f, 0.f}, {700.f, 76.f}, {-10.f, 224.f});
    AddText(Node("Caption", gaugeObject, {0.f, 0.5f}, {160.f, 60.f}, {-90.f, 0.f}), "POWER", 34, Palette::TextDim,
            TextAnchor::MiddleCenter, true);
    // Background, fill and handle are made in this order so that each is drawn over the one
    // before.
    AddImage(FillNode("Background", gaugeObject), Palette::Wall);
    GameObject* fillArea = FillNode("FillArea", gaugeObject);
    RectTransform::Of(fillArea)->Stretch(8.f);
    GameObject* fill = FillNode("Fill", fillArea);
    AddImage(fill, Palette::Accent)->raycastTarget = false;
    // The handle's centre runs from one end of the track to the other, inset by its
    // radius, so at 0 it stays on the track and clear of the caption.
    GameObject* handleArea = FillNode("HandleArea", gaugeObject);
    // The area is narrower than the track by one handle width, 44 units at each end, so on the
    // 700-unit track the handle's centre runs from 44 to 656.
    RectTransform::Of(handleArea)->sizeDelta = {-88.f, 0.f};
    GameObject* handle = Node("Handle", handleArea, {0.f, 0.5f}, {88.f, 88.f});
    AddImage(handle, Palette::Text, GeneratedSprites::Circle);
    ui.gauge = gaugeObject->AddComponent<Slider>();
    ui.gauge->fillRect = RectTransform::Of(fill);
    ui.gauge->handleRect = RectTransform::Of(handle);
    ui.gauge->SetInteractable(false);

    ui.pauseButton =
        MakeButton(ui.hudCanvas, "PauseButton", "", {1.f, 0.f}, {88.f, 88.f}, {-78.f, 224.f}, Palette::Wall);
    AddImage(FillNode("Icon", ui.pauseButton->gameObject()), Palette::Text, GameArt::PauseIcon())->raycastTarget =
        false;
    // The lookup relies on the node name "Icon" given just above. An inset of 18 on each side
    // leaves a 52-unit icon on the 88-unit button.
    RectTransform::Of(ui.pauseButton->gameObject()->Find("Icon"))->Stretch(18.f);

    // The layout-change banner.
    ui.changePanel = Node("ChangePanel", ui.hudCanvas, {0.5f, 0.5f}, {860.f, 170.f}, {0.f, 1150.f});
    AddImage(ui.changePanel, Palette::Accent)->raycastTarget = false;
    AddText(FillNode("Label", ui.changePanel), "NEW LAYOUT!", 80, Palette::Text, TextAnchor::MiddleCenter, true);
    ui.changePanel->AddComponent<Animator>()->SetClip("isChange", BannerClip());
}

// The dimmed backdrop is itself a button, which is what makes a tap anywhere count. The card's
// image is taken out of raycasting so that it does not catch taps meant for the backdrop behind
// it.
void BuildStartPanel(GameUi& ui) {
    GameObject* startPanel = FillNode("StartPanel", ui.startCanvas);
    AddImage(startPanel, Color(0.f, 0.f, 0.f, 0.45f), nullptr);
    ui.startPanelButton = startPanel->AddComponent<Button>();
    ui.startPanelButton->pressedColor = Color::White(); // the backdrop does not flash

    // A solid card, so that nothing of the field shows through the words.
    GameObject* card = Node("Card", startPanel, {0.5f, 0.5f}, {920.f, 1060.f}, {0.f, 120.f});
    AddImage(card, Palette::Card)->raycastTarget = false;
    AddText(Node("Name", card, {0.5f, 1.f}, {900.f, 170.f}, {0.f, -115.f}), "KESTRUNE", 130, Palette::Buff,
            TextAnchor::MiddleCenter, true);
    AddText(Node("Tagline", card, {0.5f, 1.f}, {900.f, 60.f}, {0.f, -215.f}), "drop  \xC2\xB7  bounce  \xC2\xB7  score",
            40, Palette::TextDim);
    AddText(Node("TapAnywhere", card, {0.5f, 0.f}, {860.f, 60.f}, {0.f, 70.f}), "or tap anywhere", 36,
            Palette::TextDim);

    // Must stay the second child of the start panel, after the card: the controller reads the
    // start control at index 1.
    ui.startButton = MakeButton(startPanel, "StartButton", "TAP TO START", {0.5f, 0.5f}, {640.f, 160.f}, {0.f, -170.f},
                                Palette::ButtonGreen, 64, 0);
}

// Creates the game-over panel with its alternative contents stacked in the same place: retry,
// continue, loading and the reward banner. The direct children must keep their order (card 0,
// score 1, best 2, retry 3, continue 4, loading 5), so a new one belongs after these or inside the
// card.
void BuildFinalPanel(GameUi& ui) {
    GameObject* finalPanel = FillNode("FinalPanel", ui.startCanvas);
    AddImage(finalPanel, Palette::Dim, nullptr);
    GameObject* card = Node("Card", finalPanel, {0.5f, 0.5f}, {920.f, 1180.f}, {0.f, 60.f});
    AddImage(card, Palette::Card)->raycastTarget = false;
    AddText(Node("GameOverTitle", card, {0.5f, 1.f}, {900.f, 150.f}, {0.f, -95.f}), "GAME OVER", 110, Palette::Text,
            TextAnchor::MiddleCenter, true);
    Counter(finalPanel, "ScoreGroup", "SCORE", {0.5f, 0.5f}, {-200.f, 360.f}, 96);
    Counter(finalPanel, "BestGroup", "BEST", {0.5f, 0.5f}, {200.f, 360.f}, 96);

    GameObject* retryPanel = Node("RetryPanel", finalPanel, {0.5f, 0.5f}, {900.f, 400.f}, {0.f, -190.f});
    ui.retryButton =
        MakeButton(retryPanel, "RetryButton", "RETRY", {0.5f, 0.5f}, {560.f, 170.f}, {}, Palette::Button, 64, 0);

    GameObject* continuePanel = Node("ContinuePanel", finalPanel, {0.5f, 0.5f}, {900.f, 560.f}, {0.f, -235.f});
    ui.continueButton = MakeButton(continuePanel, "ContinueButton", "CONTINUE  +9 BALLS", {0.5f, 1.f}, {820.f, 190.f},
                                   {0.f, -95.f}, Palette::ButtonGreen, 50, 0);
    ui.continueButton->disabledColor = Color(0.42f, 0.45f, 0.5f, 0.8f);
    GameObject* cont = ui.continueButton->gameObject();
    // The label moves right and up: the video icon sits at the left, "Watch a video" below.
    auto* label = RectTransform::Of(cont->Find("Label"));
    // The negative size shrinks the label from the button's 820 by 190 to 650 by 110. With the
    // offset it covers heights 72 to 182 above the button's lower edge, and the "Watch" line below
    // covers 12 to 72, so the two meet without overlapping. The label's left edge also clears the
    // icon by 13 units.
    label->sizeDelta = {-170.f, -80.f};
    label->anchoredPosition = {75.f, 32.f};
    GameObject* icon = Node("VideoIcon", cont, {0.f, 0.5f}, {104.f, 78.f}, {95.f, 0.f});
    AddImage(icon, Palette::Text, GameArt::VideoIcon())->raycastTarget = false;
    AddText(Node("Watch", cont, {0.5f, 0.f}, {650.f, 60.f}, {75.f, 42.f}), "Watch a short video", 36, Palette::Text);
    // Second child of the continue panel, after the continue button, because the controller reads
    // the decline control at index 1.
    ui.declineButton = MakeButton(continuePanel, "NoThanks", "NO THANKS", {0.5f, 0.f}, {440.f, 110.f}, {0.f, 70.f},
                                  Palette::ButtonGrey, 44, 1);
    ui.continueReason =
        AddText(Node("Reason", continuePanel, {0.5f, 1.f}, {860.f, 100.f}, {0.f, -250.f}), "", 34, Palette::Warn);

    // Has the same size and position as the card, so that it hides the card and the scores
    // completely while a video loads.
    GameObject* loadingPanel = Node("LoadingPanel", finalPanel, {0.5f, 0.5f}, {920.f, 1180.f}, {0.f, 60.f});
    AddImage(loadingPanel, Palette::Card);
    AddText(Node("Label", loadingPanel, {0.5f, 0.5f}, {860.f, 100.f}, {0.f, -60.f}), "Loading video...", 60,
            Palette::Text, TextAnchor::MiddleCenter, true);
    Spinner::Make(loadingPanel, {0.f, 120.f}, 70.f, 10, Palette::Buff);

    // On the card, so that the loading panel covers it like the rest.
    ui.newBest = Node("NewBest", card, {0.5f, 0.5f}, {440.f, 88.f}, {0.f, 170.f});
    AddImage(ui.newBest, Palette::Buff)->raycastTarget = false;
    AddText(FillNode("Label", ui.newBest), "NEW BEST!", 56, Palette::Background, TextAnchor::MiddleCenter, true);

    ui.rewardBanner = Node("RewardBanner", finalPanel, {0.5f, 0.5f}, {840.f, 300.f}, {0.f, -45.f});
    AddImage(ui.rewardBanner, Palette::ButtonGreen)->raycastTarget = false;
    AddText(Node("Label", ui.rewardBanner, {0.5f, 0.5f}, {800.f, 140.f}, {0.f, 40.f}), "+9 BALLS!", 100, Palette::Text,
            TextAnchor::MiddleCenter, true);
    AddText(Node("Sub", ui.rewardBanner, {0.5f, 0.5f}, {800.f, 60.f}, {0.f, -70.f}), "Get ready...", 40, Palette::Text);

    // What the scene shows before the first frame: the start panel; every panel of
    // the game-over screen waits hidden.
    ui.declineButton->gameObject()->SetActive(false);
    retryPanel->SetActive(false);
    continuePanel->SetActive(false);
    loadingPanel->SetActive(false);
    ui.newBest->SetActive(false);
    ui.rewardBanner->SetActive(false);
    finalPanel->SetActive(false);
}

} // namespace

// The canvas has to be stored in `ui` before the two panel builders run, since both attach to
// ui.startCanvas. The start panel goes first to become child 0.
GameUi BuildGameUi() {
    GameUi ui;
    BuildHud(ui);
    // The start canvas: start panel (child 0) and game-over panel (child 1).
    ui.startCanvas = CreateGameObject("StartCanvas");
    ui.startCanvas->AddComponent<Canvas>()->sortingOrder = 20;
    BuildStartPanel(ui);
    BuildFinalPanel(ui);
    return ui;
}

// The listeners hold plain pointers to the controller and the launcher, so both must live as long
// as the controls can fire. `ui` itself is not captured and may go away after the call.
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
    // The backdrop needs a stricter check than the button: a tap counts only while the
    // controller's start panel exists and is really showing, so a late one cannot start the game
    // again.
    ui.startPanelButton->onClick.AddListener([gm] {
        if (!gm->startFailed() && gm->startPanel && gm->startPanel->activeInHierarchy()) gm->ClickToStart();
    });
    ui.retryButton->onClick.AddListener(to(&GameManager::ClickToRetry));
    ui.continueButton->onClick.AddListener(to(&GameManager::ClickToContinue));
    // Declining the continue offer is the same action as RETRY.
    ui.declineButton->onClick.AddListener(to(&GameManager::ClickToRetry));
    // Pausing goes straight to the pause menu, without the controller, so it also works when the
    // controller's Start failed.
    ui.pauseButton->onClick.AddListener([] { PauseMenu::Pause(); });
}

} // namespace Kestrune::Game
