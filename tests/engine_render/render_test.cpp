/*
 * Builds small scenes of sprites, text and UI, draws them without a window and compares the
 * resulting pixels with positions and colours worked out by hand. A test makes its camera and
 * objects first and then runs a host frame or renders the camera directly, because pixels read
 * back show the last picture drawn, not the current state of the objects. Two row orders meet
 * here: ScreenPixel and decoded PNG files count rows from the top, Texture2D and its ReadPixels
 * from the bottom. Other cases cover saved files, refused input, overlays, glyph reuse and
 * agreement between the two headless backends.
 */
#include "RenderFixture.h"

#include "engine/platform/Files.h"
#include "engine/platform/Input.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "support/PngFile.h"
#include <sys/stat.h>

#include <limits>
#include <stdexcept>

namespace Kestrune::Engine::Testing {
namespace {

using Kestrune::Testing::ReadPng;

// The channels are 51, 102 and 153 in 8 bits, so no rounding enters, and they all differ, so
// swapped channels would show.
constexpr Color kBackground{0.2f, 0.4f, 0.6f, 1.f};
constexpr Color kRed{1.f, 0.f, 0.f, 1.f};
constexpr Color kGreen{0.f, 1.f, 0.f, 1.f};
constexpr Color kBlue{0.f, 0.f, 1.f, 1.f};

// The generated sprite is one unit across, so `size` is the side in world units, or in the
// parent's units when a parent is given. Position and rotation are local too. Among squares of
// equal order, the call order matters: later ones are drawn on top.
SpriteRenderer* Square(Vector2 at, float size, Color color, int order = 0, GameObject* parent = nullptr,
                       float rotation = 0.f) {
    GameObject* o = CreateGameObject("Square", parent);
    o->transform.localPosition = at;
    o->transform.localScale = {size, size, 1.f};
    o->transform.localRotation = rotation;
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->SetSprite(GeneratedSprites::Get(GeneratedSprites::Square));
    sr->SetColor(color);
    sr->SetSortingOrder(order);
    return sr;
}

/// 90 × 160 pixels over a camera of half height 8: 10 pixels per world unit, the
/// world origin at pixel (45, 80).
class KnownScene : public RenderFixture, public ::testing::WithParamInterface<HeadlessBackend> {
protected:
    // The backend comes from the test parameter, so each TEST_P of this suite runs once per
    // backend against the same expected pixels.
    void SetUp() override {
        SetUpRender(90, 160, GetParam());
        MakeCamera(8.f, kBackground);
    }
};

// World (x, y) lands on pixel (45 + 10x, 80 - 10y), counted from the top left. The square at (-2,
// 3) with side 2 is therefore centred on (25, 50) and reaches 10 pixels each way. Probes stay
// clear of edges where the backends may round differently.
TEST_P(KnownScene, CameraSpritesAndUiLandOnTheExpectedPixels) {
    Square({-2.f, 3.f}, 2.f, kRed);                          // pixels x 15..35, y 40..60
    Square({-1.f, 3.f}, 2.f, Color{0.f, 1.f, 0.f, 0.5f}, 1); // half green over its right half
    Square({-2.f, 3.f}, 2.f, kBlue, -1);                     // made later, but ordered below
    Square({-2.f, -1.f}, 2.f, kRed);                         // equal orders: the later one on top
    Square({-2.f, -1.f}, 1.f, kBlue);
    // Half the diagonal is 1.41 units, about 14 pixels. The probe at (77, 100) is 12 pixels from
    // the centre and inside; (74, 91) is 9 + 9 = 18 away along the two axes and outside, though an
    // unrotated bounding box would contain it.
    Square({2.f, -2.f}, 2.f, kGreen, 0, nullptr, 45.f); // a diamond around pixel (65, 100)
    GameObject* world = CreateGameObject("Front");      // a parent scaled like a world canvas
    world->transform.localScale = {0.01f, 0.01f, 1.f};
    Square({300.f, -500.f}, 200.f, kBlue, 0, world); // 2 units at (3, -5): pixels 65..85, 120..140
    Square({1.f, 6.f}, 2.f, kRed, 100);              // under the UI image despite its order
    GameObject* canvas = CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    // The canvas maps 1080 reference pixels to the 90 of the screen, 12 to one. So 480 becomes 40,
    // and the pivot 240 in from the top right corner puts the panel's centre at pixel (70, 20).
    GameObject* panel =
        Element("Panel", canvas, {1.f, 1.f}, {480.f, 480.f}, {-240.f, -240.f}); // top right, 40 x 40 pixels
    panel->AddComponent<Image>()->SetColor(Color::White());
    host->RunFrame();

    struct Probe {
        int x, y;
        Color expected;
        const char* what;
    };
    // Blended values are half the sprite plus half of what lies below: over the background (0.2,
    // 0.4, 0.6), half green gives (0.1, 0.2 + 0.5, 0.3).
    const Probe probes[] = {
        {5, 150, kBackground, "background"},
        {20, 50, kRed, "red square, not hidden by the lower-ordered blue one"},
        {30, 50, {0.5f, 0.5f, 0.f, 1.f}, "half green blended over red"},
        {40, 50, {0.1f, 0.7f, 0.3f, 1.f}, "half green blended over the background"},
        {25, 90, kBlue, "later square of the same order on top"},
        {17, 90, kRed, "earlier square around it"},
        {65, 100, kGreen, "diamond centre"},
        {77, 100, kGreen, "diamond, near its right corner"},
        {74, 91, kBackground, "outside the diamond's edge, inside its box"},
        {80, 135, kBlue, "sprite under a 0.01-scaled parent sized by the lossy scale"},
        {62, 135, kBackground, "just left of it"},
        {70, 20, Color::White(), "UI image over a high-ordered sprite"},
        {45, 20, kRed, "the sprite beside the image"},
    };
    // EXPECT rather than ASSERT, so one run reports each wrong probe instead of stopping at the
    // first.
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(ScreenPixel(p.x, p.y), p.expected, 3.f / 255.f)) << p.what << " at " << p.x << "," << p.y;
}

INSTANTIATE_TEST_SUITE_P(Backends, KnownScene, ::testing::Values(HeadlessBackend::Raster, HeadlessBackend::SdlSoftware),
                         [](const auto& info) {
                             // The returned text becomes part of the test's name, so it must be
                             // unique per backend and hold only characters that GoogleTest accepts
                             // in names.
                             return info.param == HeadlessBackend::Raster ? std::string("Raster")
                                                                          : std::string("SdlSoftware");
                         });

// Runs on the fixture's default Raster backend and makes no camera, so each test chooses its own
// view.
class RenderTest : public RenderFixture {
protected:
    void SetUp() override { SetUpRender(90, 160); }
};

// Reads the file with the test support's decoder instead of Texture2D, so a mistake shared by the
// engine's encoder and decoder can't cancel out. Pixels come back as 0xAARRGGBB, top row first,
// with pixel (x, y) at y * w + x. An unreadable file throws, which fails the calling test.
std::vector<std::uint32_t> DecodeIndependently(const std::string& path, int& w, int& h) {
    std::string error;
    auto png = ReadPng(path, &error);
    if (!png) throw std::runtime_error(error);
    w = png->width;
    h = png->height;
    std::vector<std::uint32_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(png->Argb(x, y));
    return out;
}

// Packs a colour in the layout of DecodeIndependently. Values are clamped first so that no channel
// spills into its neighbour, and halves round up: 0.5 * 255 = 127.5 becomes 128.
std::uint32_t Argb(Color c) {
    auto b = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return (b(c.a) << 24) | (b(c.r) << 16) | (b(c.g) << 8) | b(c.b);
}

TEST_F(RenderTest, ScreenshotDecodesToTheScreenPixels) {
    MakeCamera(8.f, kBackground);
    Square({0.f, 4.f}, 3.f, kRed);
    Square({1.f, -5.f}, 2.f, Color{0.f, 1.f, 0.f, 0.4f}, 0, nullptr, 30.f);
    host->RunFrame();
    // Only into a folder that is there: none is made for a mistyped path.
    EXPECT_FALSE(render->SaveScreenshot((dir / "shots" / "frame.png").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "shots"));
    // Never over (or through) what is not a regular file.
    const std::string pipe = (dir / "pipe.png").string(), link = (dir / "link.png").string();
    // A pipe with no reader would block a plain open for writing, so a save has to look at the
    // kind of target before opening it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // The link dangles on purpose: writing through it would create elsewhere.png, which is checked
    // after the loop.
    std::filesystem::create_symlink(dir / "elsewhere.png", link);
    for (const std::string& target : {pipe, link, dir.string()}) {
        EXPECT_FALSE(render->SaveScreenshot(target)) << target;
        // symlink_status looks at the link itself rather than its target, so a save that replaced
        // the link with a regular file would be noticed as well.
        EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(target))) << target;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.png"));
    const std::string path = (dir / "frame.png").string();
    ASSERT_TRUE(render->SaveScreenshot(path));
    int w = 0, h = 0;
    auto decoded = DecodeIndependently(path, w, h);
    ASSERT_EQ(w, 90);
    ASSERT_EQ(h, 160);
    // No frame runs between the save and this capture, so both must hold the same picture.
    auto screen = render->CaptureScreen();
    int mismatches = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) // the PNG's first row is the top; the texture's is the bottom
            mismatches += decoded[static_cast<std::size_t>(y * w + x)] != Argb(screen->GetPixel(x, h - 1 - y));
    EXPECT_EQ(mismatches, 0);
    // Row 40 from the top is world y = 4, the red square's centre. An upside-down picture would
    // have the background here.
    EXPECT_EQ(decoded[static_cast<std::size_t>(40 * w + 45)], 0xFFFF0000u) << "red square in the upper half";
}

TEST_F(RenderTest, TexturePngKeepsAlphaOrientationAndTheRgbLayout) {
    // Three by two pixels, so that swapping width and height or flipping rows moves the marks.
    // Bottom left (0, 0) becomes index 1 * 3 + 0 = 3 in the file, and top right (2, 1) becomes
    // index 2.
    Texture2D rgba(3, 2, TextureFormat::RGBA32);
    rgba.SetPixel(0, 0, Color{1.f, 0.f, 0.f, 1.f});  // bottom left
    rgba.SetPixel(2, 1, Color{0.f, 0.f, 1.f, 0.5f}); // top right, half transparent
    const std::string path = (dir / "rgba.png").string();
    auto png = rgba.EncodeToPNG();
    ASSERT_FALSE(png.empty());
    ASSERT_TRUE(WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size())));
    int w = 0, h = 0;
    auto px = DecodeIndependently(path, w, h);
    ASSERT_EQ(w * h, 6);
    EXPECT_EQ(px[3], 0xFFFF0000u) << "bottom-left pixel is the PNG's last row";
    EXPECT_EQ(px[2] >> 24, 128u) << "alpha kept";
    EXPECT_EQ(px[2] & 0xFFu, 255u);
    EXPECT_EQ(px[0], 0u) << "transparent black stays";

    Texture2D rgb(2, 2, TextureFormat::RGB24);
    rgb.SetPixels(std::vector<Color>(4, Color{0.f, 1.f, 0.f, 0.2f}));
    EXPECT_EQ(rgb.GetPixel(1, 1).a, 1.f) << "RGB textures keep no alpha";
    auto again = Texture2D::CreateFromPNG(rgb.EncodeToPNG());
    ASSERT_TRUE(again);
    EXPECT_TRUE(Near(again->GetPixel(0, 0), Color{0.f, 1.f, 0.f, 1.f}));
    const auto rgbPng = rgb.EncodeToPNG();
    // The colour type follows the 8 signature bytes, 8 bytes of chunk length and name, 4 of width,
    // 4 of height and 1 of bit depth: 8 + 8 + 4 + 4 + 1 = 25. The size is asserted first because
    // the next line indexes that byte.
    ASSERT_GT(rgbPng.size(), 26u);
    EXPECT_EQ(rgbPng[25], 2u) << "the header's colour type: 2 is RGB without alpha";
}

// A refused call must change nothing: the size and the red pixel are checked only after three
// different failures, namely a pixel list one short of the four needed, a PNG cut off within its
// signature, and no data.
TEST_F(RenderTest, TextureRefusesBadInputAndKeepsItsContent) {
    Texture2D t(2, 2);
    t.SetPixel(1, 1, kRed);
    EXPECT_FALSE(t.SetPixels(std::vector<Color>(3)));
    EXPECT_TRUE(Logged("[Texture2D.SetPixels]"));
    EXPECT_FALSE(t.LoadImage({0x89, 'P', 'N', 'G', 1, 2, 3}));
    EXPECT_FALSE(t.LoadImage({}));
    EXPECT_EQ(t.width(), 2);
    EXPECT_EQ(t.GetPixel(1, 1), kRed);
    EXPECT_FALSE(Texture2D::CreateFromPNG({1, 2, 3}));
    EXPECT_TRUE(t.Resize(3, 1));
    EXPECT_EQ(t.GetPixels(), std::vector<Color>(3, Color::Clear())) << "resize discards the content";
    Texture2D empty(0, 0);
    EXPECT_TRUE(empty.EncodeToPNG().empty());
}

TEST_F(RenderTest, CameraRendersIntoItsTargetAndReadPixelsReadsTheActiveTarget) {
    // Half height 1 over 16 rows gives 8 pixels per unit. The squares then fill columns 4 to 11,
    // red in rows 8 to 15 and blue in rows 0 to 7, counted from the bottom.
    Camera* cam = MakeCamera(1.f, kBackground);
    Square({0.f, 0.5f}, 1.f, kRed);   // upper half of the view
    Square({0.f, -0.5f}, 1.f, kBlue); // lower half
    auto rt = std::make_shared<RenderTexture>(16, 16, 0);
    ASSERT_TRUE(rt->Create());
    cam->SetTargetTexture(rt);
    cam->Render();
    // The active target is a raw pointer in static state that outlives the test, so it must be
    // cleared before the texture goes. While it is set, ReadPixels takes its pixels from it and
    // not from the screen.
    RenderTexture::active = rt.get();
    Texture2D tex(16, 16, TextureFormat::ARGB32);
    tex.ReadPixels(Rect(0.f, 0.f, 16.f, 16.f), 0, 0);
    EXPECT_TRUE(Near(tex.GetPixel(8, 15), kRed)) << "row 15 is the top row";
    EXPECT_TRUE(Near(tex.GetPixel(8, 0), kBlue));
    EXPECT_TRUE(Near(tex.GetPixel(0, 8), kBackground)) << "outside the squares";

    // A rectangle reaching past the target: the part inside is read, in place.
    Texture2D part(16, 16);
    // The rectangle spans 8 to 24 but the target ends at 16, so only 8 by 8 pixels are copied.
    // Target pixel (8, 15) arrives at (0, 7), while (9, 9) would have come from (17, 17) and stays
    // clear.
    part.ReadPixels(Rect(8.f, 8.f, 16.f, 16.f), 0, 0);
    EXPECT_TRUE(Logged("reaches outside the render target"));
    EXPECT_TRUE(Near(part.GetPixel(0, 7), kRed));
    EXPECT_EQ(part.GetPixel(9, 9), Color::Clear()) << "nothing read there";
    RenderTexture::active = nullptr;

    // The screen is read when no target is active; screen cameras skip textured ones.
    cam->SetTargetTexture(nullptr);
    // With its target removed the camera draws to the screen again, now at 80 pixels per unit. Row
    // 100 from the bottom is in the red upper half; counted from the top it would be blue.
    host->RunFrame();
    Texture2D screen(Screen::width(), Screen::height(), TextureFormat::RGB24);
    screen.ReadPixels(Rect(0.f, 0.f, 90.f, 160.f), 0, 0);
    EXPECT_TRUE(Near(screen.GetPixel(45, 100), kRed));
}

TEST_F(RenderTest, PointerWorldPositionGoesThroughTheMainCamera) {
    Camera* cam = MakeCamera(8.f, kBackground);
    cam->transform().localPosition = {1.f, 2.f, -10.f};
    // Scripted for the current frame number, so it has to come before RunFrame. Pointer positions
    // count from the top left: (55, 60) is 10 pixels right of and 20 above the centre (45, 80),
    // and the camera at (1, 2) turns that into world (2, 4).
    Input::ScriptPress(Frame(), {55.f, 60.f}); // 1 unit right of and 2 above the centre
    host->RunFrame();
    Vector2 w = Input::pointerWorldPosition();
    EXPECT_NEAR(w.x, 2.f, 1e-4f);
    EXPECT_NEAR(w.y, 4.f, 1e-4f);
    Vector2 back = cam->WorldToScreenPoint(w);
    EXPECT_NEAR(back.x, 55.f, 1e-3f);
    EXPECT_NEAR(back.y, 60.f, 1e-3f);
}

TEST_F(RenderTest, WorldTextDrawsWithItsAlphaAndRendersGlyphsOnlyForNewText) {
    MakeCamera(8.f, Color::Black());
    GameObject* o = CreateGameObject("+1");
    o->transform.localPosition = {0.f, 0.f, 0.f};
    auto* text = o->AddComponent<TextRenderer>();
    text->SetText("+1");
    text->SetFontSize(300); // 3 units, 30 pixels high
    text->SetColor(Color{1.f, 1.f, 0.f, 1.f});
    // Scans 40 by 40 pixels around the centre, enough for the text even after it moves by one
    // pixel. The background is black and the text's green is 1, so the brightest green equals the
    // text's alpha.
    auto brightest = [this] {
        float best = 0.f;
        for (int y = 60; y < 100; ++y)
            for (int x = 25; x < 65; ++x) best = std::max(best, ScreenPixel(x, y).g);
        return best;
    };
    host->RunFrame();
    EXPECT_GT(brightest(), 0.9f);
    // Taken after the first frame has drawn the glyphs; the checks below compare against this
    // count, so they don't depend on how many renders the first frame needed.
    const int renders = text->renderCount();
    text->SetColor(Color{1.f, 1.f, 0.f, 0.f});
    host->RunFrame();
    EXPECT_EQ(brightest(), 0.f) << "alpha 0 draws nothing";
    text->SetColor(Color{1.f, 1.f, 0.f, 0.5f});
    o->transform.Translate({0.f, 0.1f, 0.f});
    host->RunFrame();
    EXPECT_NEAR(brightest(), 0.5f, 0.02f);
    EXPECT_EQ(text->renderCount(), renders) << "colour and position changes reuse the glyphs";
    text->SetText("+2");
    host->RunFrame();
    EXPECT_EQ(text->renderCount(), renders + 1);
}

TEST_F(RenderTest, OverlaysDrawLastInOrderAndMayRemoveThemselves) {
    MakeCamera(8.f, kBackground);
    GameObject* canvas = CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    Element("Full", canvas, {0.5f, 0.5f}, {1080.f, 1920.f})->AddComponent<Image>()->SetColor(kBlue);
    std::vector<int> order;
    // Declared ahead of the callback because the overlay's number is known only once AddOverlay
    // returns, while the callback needs it later to remove itself. The callbacks hold these locals
    // by reference, so no frame may run after the test body ends.
    int self = 0;
    // Added with orders 5, 1 and 9, so running in order of addition would give 2, 1, 3. The pushed
    // numbers are the expected places, not the orders.
    render->AddOverlay(
        [&](Renderer& r) {
            order.push_back(2);
            r.FillRect({0.f, 0.f, 10.f, 10.f}, kGreen);
        },
        5);
    self = render->AddOverlay(
        [&](Renderer& r) {
            order.push_back(1);
            r.FillRect({0.f, 0.f, 20.f, 20.f}, kRed);
            // Removal happens while the overlays are being run, so the render system must cope
            // with its list changing under it. The overlay's last argument blocks input, and the
            // block has to end with the removal.
            render->RemoveOverlay(self);
        },
        1, true);
    render->AddOverlay(
        [&](Renderer&) {
            order.push_back(3);
            // The exception must not escape the frame: it is logged and the overlay is dropped,
            // which is why the second frame records only the 2.
            throw std::runtime_error("broken overlay");
        },
        9);
    EXPECT_TRUE(render->InputBlocked());
    host->RunFrame();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(Near(ScreenPixel(5, 5), kGreen)) << "higher order on top";
    EXPECT_TRUE(Near(ScreenPixel(15, 15), kRed)) << "overlays above the UI";
    EXPECT_TRUE(Near(ScreenPixel(50, 50), kBlue));
    EXPECT_TRUE(Logged("broken overlay"));
    EXPECT_FALSE(render->InputBlocked());
    order.clear();
    host->RunFrame();
    EXPECT_EQ(order, (std::vector<int>{2})) << "removed and failed overlays are gone";
}

TEST_P(KnownScene, BrokenOrFarAwayTransformsDrawNothingAndDoNotCrash) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Not a number, infinity, a finite value whose square overflows a float, and one whose pixel
    // position of about -1e10 doesn't fit a 32-bit integer.
    const Vector2 places[] = {{nan, 0.f}, {0.f, inf}, {1e30f, 1e30f}, {-1e9f, 3.f}};
    for (Vector2 p : places) Square(p, 2.f, kRed);
    Square({0.f, 0.f}, 0.f, kRed);                     // scaled to nothing
    Square({0.f, 0.f}, 1e-7f, kRed, 0, nullptr, 30.f); // a turned speck
    // Ordered below the red squares, so anything they wrongly draw shows on top of it. The
    // zero-sized square and the speck sit at the origin, which is the probed pixel (45, 80).
    Square({0.f, 0.f}, 1e12f, kGreen, -5);             // covers everything, far beyond the target
    host->RunFrame();
    EXPECT_TRUE(Near(ScreenPixel(45, 80), kGreen));
    EXPECT_TRUE(Near(ScreenPixel(1, 1), kGreen));
}

TEST_F(RenderTest, TexturedSpritesLookTheSameThroughTheRasterAndTheSdlRenderer) {
    MakeCamera(8.f, kBackground);
    // Quarters: red bottom left, green bottom right, blue top left, white top right.
    auto quads = std::make_shared<Texture2D>(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            quads->SetPixel(x, y, y < 16 ? (x < 16 ? kRed : kGreen) : (x < 16 ? kBlue : Color::White()));
    // Point filtering keeps the quarters' colours exact when scaled, without blending at their
    // borders.
    quads->filterMode = FilterMode::Point;
    auto quadSprite = Sprite::Create(quads, 32.f); // 1 unit across
    auto place = [&](Vector2 at, float size, float turn, bool flip) {
        GameObject* o = CreateGameObject("Quads");
        o->transform.localPosition = at;
        o->transform.localScale = {size, size, 1.f};
        o->transform.localRotation = turn;
        auto* sr = o->AddComponent<SpriteRenderer>();
        sr->SetSprite(quadSprite);
        sr->SetFlipX(flip);
    };
    place({-2.f, 4.f}, 4.f, 0.f, false); // pixels 5..45 by 20..60
    place({2.5f, 4.f}, 3.f, 0.f, true);  // mirrored
    place({-2.f, -3.f}, 3.f, 90.f, false);
    // Six balls from 0.4 to 1.9 units, rings and circles in turn, rotated and at alpha 0.8, bring
    // scaling, filtering and blending into the comparison of the two pictures.
    for (int i = 0; i < 6; ++i) {
        GameObject* o = CreateGameObject("Ball");
        o->transform.localPosition = {-3.f + 1.2f * static_cast<float>(i), -6.f, 0.f};
        o->transform.localScale = {0.4f + 0.3f * static_cast<float>(i), 0.4f + 0.3f * static_cast<float>(i), 1.f};
        o->transform.localRotation = 17.f * static_cast<float>(i);
        auto* sr = o->AddComponent<SpriteRenderer>();
        sr->SetSprite(GeneratedSprites::Get(i % 2 ? GeneratedSprites::Circle : GeneratedSprites::Ring));
        sr->SetColor(Color{1.f, 0.6f, 0.2f, 0.8f});
    }
    GameObject* label = CreateGameObject("Label");
    label->transform.localPosition = {2.f, -2.f, 0.f};
    auto* text = label->AddComponent<TextRenderer>();
    text->SetText("42");
    text->SetFontSize(150);
    host->RunFrame();
    // Copied out now because the render system that drew it is destroyed before the second one is
    // made.
    const std::vector<Color> raster = render->CaptureScreen()->GetPixels();

    struct Probe {
        int x, y;
        Color expected;
    };
    // The mirrored copy swaps left and right, so green is at its bottom left. The quarter turn is
    // counter-clockwise and carries red from bottom left to bottom right, pixel (35, 120).
    const Probe probes[] = {
        {15, 50, kRed},
        {35, 50, kGreen},
        {15, 30, kBlue},
        {35, 30, Color::White()}, // upright
        {60, 52, kGreen},
        {80, 52, kRed}, // mirrored
        {15, 100, Color::White()},
        {35, 100, kGreen},
        {15, 120, kBlue},
        {35, 120, kRed}, // a quarter turn left
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(ScreenPixel(p.x, p.y), p.expected)) << "raster at " << p.x << "," << p.y;

    // Only the render system is exchanged. The host and its objects stay, so the same scene is
    // drawn a second time.
    render.reset();
    RenderConfig rc;
    rc.width = 90;
    rc.height = 160;
    rc.headlessBackend = HeadlessBackend::SdlSoftware;
    render = std::make_unique<RenderSystem>(rc);
    host->AddSystem(render.get());
    host->RunFrame();
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(ScreenPixel(p.x, p.y), p.expected)) << "SDL at " << p.x << "," << p.y;
    const std::vector<Color> sdl = render->CaptureScreen()->GetPixels();
    ASSERT_EQ(sdl.size(), raster.size());
    // Edges may fall on different pixels (each samples its own way); the pictures
    // must agree everywhere else.
    int differing = 0;
    // A pixel counts as different when a channel is off by more than 40 of 255. The limit is 14400
    // / 50 = 288 pixels, 2% of the picture, which leaves room for edges but not for a missing or
    // shifted sprite.
    for (std::size_t i = 0; i < sdl.size(); ++i) differing += !Near(sdl[i], raster[i], 40.f / 255.f);
    EXPECT_LT(differing, static_cast<int>(sdl.size() / 50)) << differing << " of " << sdl.size() << " pixels differ";
}

TEST_F(RenderTest, GeneratedSpritesAreCachedWhiteShapes) {
    auto circle = GeneratedSprites::Get(GeneratedSprites::Circle);
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle, GeneratedSprites::Get(GeneratedSprites::Circle));
    EXPECT_FLOAT_EQ(circle->worldSize().x, 1.f);
    const Texture2D& t = *circle->texture;
    EXPECT_EQ(t.GetPixel(t.width() / 2, t.height() / 2), Color::White());
    EXPECT_EQ(t.GetPixel(0, 0).a, 0.f);
    // In the middle of the bottom row the circle just touches the texture's border and covers the
    // pixel partly, so its alpha lies strictly between 0 and 1.
    const float rim = t.GetPixel(t.width() / 2, 0).a; // the anti-aliased edge
    EXPECT_GT(rim, 0.f);
    EXPECT_LT(rim, 1.f);
    auto ring = GeneratedSprites::Get(GeneratedSprites::Ring)->texture;
    EXPECT_EQ(ring->GetPixel(ring->width() / 2, ring->height() / 2).a, 0.f) << "a ring is open in the middle";
    EXPECT_FALSE(GeneratedSprites::Get("Nope"));
    EXPECT_TRUE(Logged("no sprite named Nope"));
}

TEST(Letterbox, FitAspectCentresTheLargestRectangle) {
    struct Case {
        int w, h;
        RectInt expected;
    };
    // A 1080 by 960 window is limited by its height: 960 * 9 / 16 = 540 wide, with (1080 - 540) /
    // 2 = 270 on the left. For 100 by 100 the width 56.25 is cut to 56, leaving 22. A window
    // without width gives back its own size at the origin.
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},    // exact
        {1080, 960, {270, 0, 540, 960}}, // wide window: bars left and right
        {540, 1200, {0, 120, 540, 960}}, // tall window: bars above and below
        {100, 100, {22, 0, 56, 100}},    {0, 100, {0, 0, 0, 100}},
    };
    for (const Case& c : cases) EXPECT_EQ(FitAspect(c.w, c.h, 9, 16), c.expected) << c.w << "x" << c.h;
}

} // namespace
} // namespace Kestrune::Engine::Testing
