/*
 * Drives UI elements with scripted pointer input on a small screen and checks layout, sliders,
 * buttons, hit testing and text rendering. Reference lengths halve on the fixture's screen, and
 * reference y points up while screen y counts down from the top. Press, Move and Release only
 * schedule input under the current frame number; the following Step runs the frame in which the
 * elements see it. The outcome shows in the elements' state, in `heard`, which collects slider
 * notifications, or in a click counter owned by the test.
 */
#include "RenderFixture.h"

#include "engine/platform/Input.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"

namespace Kestrune::Engine::Testing {
namespace {

/// A 540 × 960 screen: the 1080 × 1920 reference space at half scale.
class UiTest : public RenderFixture {
protected:
    void SetUp() override {
        SetUpRender(540, 960);
        canvasObject = CreateGameObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }

    /// A slider of 800 × 80 reference pixels (400 × 40 on the screen, x 70..470
    /// at y 480) or the same turned upright, with a background, a fill and a
    /// 40-pixel handle, as scenes build them.
    Slider* MakeSlider(SliderDirection direction = SliderDirection::LeftToRight) {
        const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
        GameObject* o =
            Element("Gauge", canvasObject, {0.5f, 0.5f}, vertical ? Vector2{80.f, 800.f} : Vector2{800.f, 80.f});
        o->AddComponent<Image>()->SetColor(Color{0.2f, 0.2f, 0.2f, 1.f});
        auto* slider = o->AddComponent<Slider>();
        slider->direction = direction;
        GameObject* fillArea = CreateGameObject("Fill Area", o);
        RectTransform::Of(fillArea)->Stretch();
        GameObject* fill = CreateGameObject("Fill", fillArea);
        RectTransform::Of(fill)->Stretch();
        fill->AddComponent<Image>()->SetColor(Color{1.f, 0.5f, 0.f, 1.f});
        GameObject* area = CreateGameObject("Handle Slide Area", o);
        RectTransform::Of(area)->Stretch();
        GameObject* handle = CreateGameObject("Handle", area);
        // Equal anchors along the sliding axis make sizeDelta the handle's length there: 40
        // reference pixels, 20 on the screen. Across the axis, anchors 0 and 1 with a zero
        // sizeDelta stretch it over the bar's thickness. The slider then moves the anchors along
        // the axis.
        RectTransform* h = RectTransform::Of(handle);
        h->anchorMin = {0.f, 0.f};
        h->anchorMax = vertical ? Vector2{1.f, 0.f} : Vector2{0.f, 1.f};
        h->sizeDelta = vertical ? Vector2{0.f, 40.f} : Vector2{40.f, 0.f};
        handle->AddComponent<Image>();
        slider->fillRect = RectTransform::Of(fill);
        slider->handleRect = h;
        // Added last, so `heard` holds only what happens after the slider is wired up.
        slider->onValueChanged.AddListener([this](float v) { heard.push_back(v); });
        return slider;
    }

    // The listener keeps the raw pointer `clicks`, so the counter must outlive every frame that
    // can click the button. Its 300 × 120 reference pixels are 150 × 60 on the screen.
    Button* MakeButton(const std::string& name, GameObject* parent, Vector2 position, int* clicks) {
        GameObject* o = Element(name, parent, {0.5f, 0.5f}, {300.f, 120.f}, position);
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    void Press(Vector2 at) { Input::ScriptPress(Frame(), at); }
    void Move(Vector2 at) { Input::ScriptMove(Frame(), at); }
    void Release(Vector2 at) { Input::ScriptRelease(Frame(), at); }
    // Several scripted calls before one Step land in the same frame; some tests press and release
    // at once that way.
    void Step() { host->RunFrame(); }

    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    std::vector<float> heard;
};

TEST_F(UiTest, ElementsLayOutByAnchorsPivotAndSizeScaledToTheScreen) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, sizeDelta, pivot, position;
        Vector2 bottomLeft, topRight; // screen pixels
    };
    // An element's size is its anchors' span of the parent plus sizeDelta, and its pivot sits at
    // anchoredPosition from the anchor. Stretched: 1080 - 80 = 1000 wide and centred leaves 40
    // reference pixels, 20 on the screen, at each side. The last case hangs its bottom right
    // corner on the centre (270, 480): 50 pixels left gives x 220, 25 up gives y 455.
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {200.f, 100.f},
         {0.5f, 0.5f},
         {0.f, 0.f},
         {220.f, 505.f},
         {320.f, 455.f}},
        {"top-left corner",
         {0.f, 1.f},
         {0.f, 1.f},
         {100.f, 100.f},
         {0.f, 1.f},
         {10.f, -10.f},
         {5.f, 55.f},
         {55.f, 5.f}},
        {"stretched with an inset",
         {0.f, 0.f},
         {1.f, 1.f},
         {-80.f, -80.f},
         {0.5f, 0.5f},
         {0.f, 0.f},
         {20.f, 940.f},
         {520.f, 20.f}},
        {"bottom half", {0.f, 0.f}, {1.f, 0.5f}, {0.f, 0.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 960.f}, {540.f, 480.f}},
        {"pivot at its bottom right",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100.f, 50.f},
         {1.f, 0.f},
         {0.f, 0.f},
         {220.f, 480.f},
         {270.f, 455.f}},
    };
    for (const Case& c : cases) {
        GameObject* o = CreateGameObject(c.what, canvasObject);
        RectTransform* rt = RectTransform::Of(o);
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->sizeDelta = c.sizeDelta;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.position;
        auto corners = rt->GetScreenCorners();
        ASSERT_TRUE(corners) << c.what;
        EXPECT_NEAR((*corners)[0].x, c.bottomLeft.x, 1e-3f) << c.what;
        EXPECT_NEAR((*corners)[0].y, c.bottomLeft.y, 1e-3f) << c.what;
        EXPECT_NEAR((*corners)[2].x, c.topRight.x, 1e-3f) << c.what;
        EXPECT_NEAR((*corners)[2].y, c.topRight.y, 1e-3f) << c.what;
    }
    // A parent's scale applies about its pivot to everything below it.
    GameObject* parent = Element("Scaled", canvasObject, {0.5f, 0.5f}, {200.f, 200.f});
    // The parent's 200 reference pixels, doubled here and halved for the screen, cover x 170..370
    // and y 380..580. The child's 50 come to 50 screen pixels in the same way, hanging from the
    // top right corner (370, 380).
    parent->transform.localScale = {2.f, 2.f, 1.f};
    GameObject* child = Element("Corner", parent, {1.f, 1.f}, {50.f, 50.f});
    RectTransform::Of(child)->pivot = {1.f, 1.f};
    auto corners = RectTransform::Of(child)->GetScreenCorners();
    ASSERT_TRUE(corners);
    EXPECT_NEAR((*corners)[0].x, 320.f, 1e-3f);
    EXPECT_NEAR((*corners)[0].y, 430.f, 1e-3f);
    EXPECT_NEAR((*corners)[2].x, 370.f, 1e-3f);
    EXPECT_NEAR((*corners)[2].y, 380.f, 1e-3f);
    EXPECT_FALSE(RectTransform::Of(CreateGameObject("Loose"))->GetScreenCorners()) << "no canvas above it";
}

// In turn: 0.3 is heard once, 5 clamps to 1, the silent 0.2 is not heard, the new minimum lifts it
// to 0.5, the wider maximum changes nothing, and whole numbers turn 0.5 into 1 and 3.6 into 4.
TEST_F(UiTest, SliderNotifiesEveryChangeFromCode) {
    Slider* s = MakeSlider();
    s->SetValue(0.3f);
    s->SetValue(0.3f); // no change, no notification
    s->SetValue(5.f);  // clamped to the maximum
    s->SetValueWithoutNotify(0.2f);
    s->SetMinValue(0.5f); // the range change moves the value
    s->SetMaxValue(10.f);
    s->SetWholeNumbers(true);
    s->SetValue(3.6f);
    EXPECT_EQ(heard, (std::vector<float>{0.3f, 1.f, 0.5f, 1.f, 4.f}));
    EXPECT_FLOAT_EQ(s->value(), 4.f);
    EXPECT_NEAR(s->normalizedValue(), 3.5f / 9.5f, 1e-6f);
    EXPECT_NEAR(s->fillRect->anchorMax.x, 3.5f / 9.5f, 1e-6f) << "the fill follows the value";
    EXPECT_NEAR(s->handleRect->anchorMin.x, 3.5f / 9.5f, 1e-6f);
}

TEST_F(UiTest, DraggingTheSliderFollowsThePointerAndKeepsTheHandleOffset) {
    Slider* s = MakeSlider();
    // The bar spans x 70..470, so 170 is 100 / 400 along it. The handle is still at x 70 and 20
    // pixels wide, so this press misses it and the value jumps to the pointer.
    Press({170.f, 480.f}); // a quarter along the bar
    Step();
    EXPECT_NEAR(s->value(), 0.25f, 1e-4f);
    EXPECT_TRUE(s->isDragging());
    Move({370.f, 470.f}); // three quarters, a little off the bar: a drag keeps going
    Step();
    EXPECT_NEAR(s->value(), 0.75f, 1e-4f);
    Step(); // held still: nothing new
    // The release point at the bar's end does not count as a drag: the value stays at 0.75 and
    // `heard` at two entries.
    Release({470.f, 480.f});
    Step();
    Move({100.f, 480.f});
    Step();
    EXPECT_NEAR(s->value(), 0.75f, 1e-4f) << "released: moves no longer drag";
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NEAR(heard[0], 0.25f, 1e-4f);
    EXPECT_NEAR(heard[1], 0.75f, 1e-4f);

    // Grabbing the handle off its centre does not make it jump.
    s->SetValue(0.5f);
    // At 0.5 the handle covers x 260..280, so 275 grabs it 5 pixels off its centre. The drag keeps
    // that offset: 375 - 5 = 370 is 300 / 400 along the bar.
    Press({275.f, 480.f});
    Step();
    EXPECT_NEAR(s->value(), 0.5f, 1e-4f);
    Move({375.f, 480.f});
    Step();
    EXPECT_NEAR(s->value(), 0.75f, 1e-4f);
    Release({375.f, 480.f});
    Step();
}

TEST_F(UiTest, SliderDirectionsMapThePointerAlongTheirAxis) {
    struct Case {
        SliderDirection direction;
        Vector2 press; // a quarter from the left, or from the bottom
        float expected;
    };
    // The upright bar spans y 280..680, so y 580 is 100 of 400 up from the bottom. The reversed
    // directions count from the other end: 1 - 0.25 = 0.75.
    const Case cases[] = {
        {SliderDirection::LeftToRight, {170.f, 480.f}, 0.25f},
        {SliderDirection::RightToLeft, {170.f, 480.f}, 0.75f},
        {SliderDirection::BottomToTop, {270.f, 580.f}, 0.25f},
        {SliderDirection::TopToBottom, {270.f, 580.f}, 0.75f},
    };
    for (const Case& c : cases) {
        Slider* s = MakeSlider(c.direction);
        Press(c.press);
        Step();
        Release(c.press);
        Step();
        EXPECT_NEAR(s->value(), c.expected, 1e-4f) << static_cast<int>(c.direction);
        // The sliders all take the same place on the canvas, so the old one has to go before the
        // next is pressed.
        Destroy(s->gameObject());
        Step();
    }
}

// Either press would set 0.75 on a live slider. That `heard` ends with 0.6 alone shows that
// neither sent a notification, and that SetValue still notifies with the component disabled.
TEST_F(UiTest, SliderIgnoresThePointerWhenNotInteractableButTakesCode) {
    Slider* s = MakeSlider();
    s->SetInteractable(false);
    Press({370.f, 480.f});
    Step();
    Release({370.f, 480.f});
    Step();
    EXPECT_EQ(s->value(), 0.f);
    s->SetInteractable(true);
    s->SetEnabled(false);
    Press({370.f, 480.f});
    Step();
    Release({370.f, 480.f});
    Step();
    EXPECT_EQ(s->value(), 0.f);
    s->SetValue(0.6f);
    EXPECT_EQ(heard, (std::vector<float>{0.6f}));
}

TEST_F(UiTest, PointerOverUiCountsOnlyActiveRaycastTargetsAndBlockingOverlays) {
    Slider* s = MakeSlider();
    GameObject* label =
        Element("Label", canvasObject, {0.5f, 1.f}, {600.f, 100.f}, {0.f, -100.f}); // y 25..75 on screen
    label->AddComponent<Text>()->SetText("Score");
    label->GetComponent<Text>()->raycastTarget = false;
    auto overAt = [&](Vector2 p) {
        Move(p);
        Step();
        return UI::IsPointerOverUI();
    };
    EXPECT_TRUE(overAt({270.f, 480.f})) << "on the slider";
    EXPECT_FALSE(overAt({270.f, 800.f})) << "empty space";
    EXPECT_FALSE(overAt({270.f, 50.f})) << "a text that does not catch the pointer";
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(overAt({270.f, 480.f})) << "an inactive slider";
    s->gameObject()->SetActive(true);

    // A world-space canvas catches the pointer through the main camera.
    MakeCamera(9.6f, Color::Black()); // 50 pixels per unit
    // At 960 / 19.2 = 50 pixels per unit, (2, 5) lies at pixel (270 + 100, 480 - 250) = (370,
    // 230). The pad's 200 pixels times 0.01 are 2 units or 100 screen pixels, x 320..420, so x 300
    // misses it.
    GameObject* front = CreateGameObject("frontCanvas");
    front->transform.localPosition = {2.f, 5.f, 0.f};
    front->transform.localScale = {0.01f, 0.01f, 1.f};
    front->AddComponent<Canvas>()->renderMode = CanvasRenderMode::WorldSpace;
    Element("Pad", front, {0.5f, 0.5f}, {200.f, 200.f})->AddComponent<Image>();
    EXPECT_TRUE(overAt({370.f, 230.f})) << "the 2 × 2 unit pad around (2, 5)";
    EXPECT_FALSE(overAt({300.f, 230.f}));

    // Draws nothing, but its final `true` blocks input, so even the empty point at y 800 counts as
    // covered until the overlay is removed.
    const int id = render->AddOverlay([](Renderer&) {}, 0, true);
    EXPECT_TRUE(overAt({270.f, 800.f})) << "an input-blocking overlay covers everything";
    render->RemoveOverlay(id);
    EXPECT_FALSE(overAt({270.f, 801.f}));
}

TEST_F(UiTest, ButtonClicksOnReleaseOverTheButtonThatWasPressed) {
    int clicks = 0;
    Button* b = MakeButton("Start", canvasObject, {0.f, -400.f}, &clicks); // centre (270, 680), 150 × 60
    const Vector2 on{270.f, 680.f}, off{270.f, 200.f};
    struct Case {
        const char* what;
        Vector2 press, release;
        bool interactable;
        int clicks;
    };
    const Case cases[] = {
        {"press and release on it", on, on, true, 1},
        {"slide off before release", on, off, true, 0},
        {"press elsewhere, release on it", off, on, true, 0},
        {"not interactable", on, on, false, 0},
    };
    // One button serves all the cases, so the counter starts again each time, and a press that
    // slid off must not linger into the next case.
    for (const Case& c : cases) {
        clicks = 0;
        b->SetInteractable(c.interactable);
        Press(c.press);
        Step();
        if (c.interactable && c.press == on) {
            EXPECT_TRUE(b->isPressed()) << c.what;
            EXPECT_EQ(b->gameObject()->GetComponent<Image>()->transitionTint(), b->pressedColor) << c.what;
        }
        Release(c.release);
        Step();
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
    b->SetInteractable(true);
    Step();
    EXPECT_EQ(b->gameObject()->GetComponent<Image>()->transitionTint(), b->normalColor);

    clicks = 0;
    Press(on); // press and release within one frame
    Release(on);
    Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ABuiltButtonTakesThePressThroughItsLabel) {
    int clicks = 0;
    GameObject* panel = Ui::Node("Panel", canvasObject, {0.5f, 0.5f}, {900.f, 600.f});
    Ui::AddImage(panel, Color{0.1f, 0.1f, 0.2f, 1.f});
    Button* b =
        Ui::AddButton(panel, "Go", "GO", {0.5f, 0.f}, {400.f, 120.f}, {0.f, 90.f}, Color{0.2f, 0.8f, 0.4f, 1.f}, 48);
    b->onClick.AddListener([&clicks] { ++clicks; });
    // The panel's bottom edge is 300 reference pixels below the centre; the button
    // sits 90 above it: screen centre (270, 480 + 105).
    Text* label = b->gameObject()->GetChild(0)->GetComponent<Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "GO");
    EXPECT_EQ(b->gameObject()->GetComponent<Image>()->type, ImageType::Sliced);
    Step();
    // This is the button's centre, where its child text lies over the image; the click must reach
    // the button all the same.
    Press({270.f, 585.f});
    Step();
    Release({270.f, 585.f});
    Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, OnlyTheTopmostElementTakesThePress) {
    int lower = 0, upper = 0, otherCanvas = 0;
    MakeButton("Lower", canvasObject, {0.f, 0.f}, &lower);
    MakeButton("Upper", canvasObject, {50.f, 0.f}, &upper); // a later sibling draws on top
    // x 300 hits both buttons: Lower covers 195..345 and Upper, shifted by 25 screen pixels,
    // 220..370.
    Press({300.f, 480.f});
    Release({300.f, 480.f});
    Step();
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 1);

    // A canvas of a higher sorting order is above, even when it was made first.
    GameObject* popupObject = CreateGameObject("Popup");
    auto* popup = popupObject->AddComponent<Canvas>();
    // With order -1 this canvas lies below the first although it was made later, so Upper still
    // gets the press; order 1 then lifts its button above both others.
    popup->sortingOrder = -1;
    MakeButton("Behind", popupObject, {50.f, 0.f}, &otherCanvas);
    Press({300.f, 480.f});
    Release({300.f, 480.f});
    Step();
    EXPECT_EQ(upper, 2);
    popup->sortingOrder = 1;
    Press({300.f, 480.f});
    Release({300.f, 480.f});
    Step();
    EXPECT_EQ(otherCanvas, 1);
    EXPECT_EQ(upper, 2);
    // RaycastAll lists covered elements too, here one for each button, while RaycastTop gives only
    // the one that took the last press.
    ASSERT_EQ(EventSystem::RaycastAll({300.f, 480.f}).size(), 3u);
    EXPECT_EQ(EventSystem::RaycastTop({300.f, 480.f})->name, "Behind");
}

TEST_F(UiTest, TextRendersGlyphsOnlyWhenTheTextOrItsSizeChanges) {
    GameObject* o = Element("HUD", canvasObject, {0.5f, 0.5f}, {600.f, 120.f});
    auto* t = o->AddComponent<Text>();
    t->SetText("12");
    t->SetFontSize(80);
    t->SetAlignment(TextAnchor::MiddleCenter);
    t->SetColor(Color{0.f, 1.f, 0.f, 1.f});
    // The setters before this first frame cost one render between them, so the later text and size
    // changes get a frame each to be counted separately.
    Step();
    EXPECT_EQ(t->renderCount(), 1);
    float green = 0.f;
    for (int x = 240; x < 300; ++x) green = std::max(green, ScreenPixel(x, 480).g);
    EXPECT_GT(green, 0.9f) << "digits drawn around the centre";
    t->SetText("12");
    t->SetColor(Color{1.f, 0.f, 0.f, 0.5f});
    Step();
    EXPECT_EQ(t->renderCount(), 1);
    t->SetText("13");
    Step();
    t->SetFontSize(60);
    Step();
    EXPECT_EQ(t->renderCount(), 3);
}

TEST_F(UiTest, SetNativeSizeUsesTheSpritePixelsAtOneHundredPerUnit) {
    GameObject* o = CreateGameObject("Icon", canvasObject);
    RectTransform::Of(o)->Stretch();
    auto* image = o->AddComponent<Image>();
    image->SetNativeSize(); // no sprite: nothing changes
    EXPECT_EQ(RectTransform::Of(o)->anchorMax, (Vector2{1.f, 1.f}));
    auto tex = std::make_shared<Texture2D>(50, 20);
    // Native size is pixels / pixels per unit · 100: 50 / 100 · 100 = 50 here and 128 / 128 · 100
    // = 100 for the circle. The stretched anchors are drawn together to one point, which makes
    // sizeDelta the whole size.
    image->SetSprite(Sprite::Create(tex, 100.f));
    image->SetNativeSize();
    EXPECT_EQ(RectTransform::Of(o)->sizeDelta, (Vector2{50.f, 20.f}));
    EXPECT_EQ(RectTransform::Of(o)->anchorMax, RectTransform::Of(o)->anchorMin);
    image->SetSprite(GeneratedSprites::Get(GeneratedSprites::Circle)); // 128 pixels at 128 per unit
    image->SetNativeSize();
    EXPECT_EQ(RectTransform::Of(o)->sizeDelta, (Vector2{100.f, 100.f}));
}

TEST(UiLetterbox, ScreenCanvasesKeepTheReferenceAspectOnOtherScreens) {
    Host host(HostConfig{});
    RenderConfig rc;
    rc.width = 1000;
    rc.height = 1000;
    RenderSystem render(rc);
    GameObject* c = CreateGameObject("Canvas");
    c->AddComponent<Canvas>();
    GameObject* full = CreateGameObject("Full", c);
    RectTransform::Of(full)->Stretch();
    auto corners = RectTransform::Of(full)->GetScreenCorners();
    ASSERT_TRUE(corners);
    // The scale is the smaller of 1000 / 1080 and 1000 / 1920, about 0.5208, so the height fits
    // exactly and the width of 562.5 leaves a bar of 218.75 at each side.
    const float s = 1000.f / 1920.f, bar = (1000.f - 1080.f * s) / 2.f;
    EXPECT_NEAR((*corners)[0].x, bar, 1e-3f);
    EXPECT_NEAR((*corners)[0].y, 1000.f, 1e-3f);
    EXPECT_NEAR((*corners)[2].x, 1000.f - bar, 1e-3f);
    EXPECT_NEAR((*corners)[2].y, 0.f, 1e-3f);
    // The bar comes off before scaling: x is (500 - 218.75) / 0.5208 = 540. Reference y counts
    // from the bottom, so y is (1000 - 250) / 0.5208 = 1440.
    Vector2 ref = Canvas::ScreenToReference({500.f, 250.f});
    EXPECT_NEAR(ref.x, 540.f, 1e-2f);
    EXPECT_NEAR(ref.y, 1440.f, 1e-2f);
    Vector2 back = Canvas::ReferenceToScreen(ref);
    EXPECT_NEAR(back.x, 500.f, 1e-3f);
    EXPECT_NEAR(back.y, 250.f, 1e-3f);
}

} // namespace
} // namespace Kestrune::Engine::Testing
