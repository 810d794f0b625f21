/*
 * Checks ScreenShotUtil::SaveScene by saving PNG files into a temp folder, reading them back and
 * comparing them with pixels the test rendered itself through the same camera. The fixture builds
 * a fixed scene, Capture renders the expected picture, and Matches compares it with the decoded
 * file. Log lines are compared as exact text, since they are how a test tells success from
 * refusal. Capture leaves the camera without a target, so a test that wants its own target must
 * set it after the last Capture.
 */
#include "framework/util/ScreenShotUtil.h"

#include "UtilTestSupport.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/util/TextureScaleUtil.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

namespace Kestrune::Util {
namespace {

using namespace Kestrune::Engine;
using Kestrune::Testing::LogCapture;
using Kestrune::Testing::TempDir;
using Tests::TestHost;

// The success line up to the path; tests append the full file path, so the message must end with
// exactly that path.
const std::string kSaved = "<color=#00ff55>화면 저장을 완료했습니다.</color>\n";
const Color kBackground(0.2f, 0.4f, 0.6f, 1.f);
const Color kRed(1.f, 0.f, 0.f, 1.f);

using Decoded = Kestrune::Testing::DecodedPng;

// Clamps before scaling and rounds to the nearest step, so kBackground becomes 51, 102, 153, 255.
std::array<int, 4> Bytes(const Color& c) {
    auto q = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

/// True when every channel is within one step of 8-bit rounding.
bool Near(const std::array<int, 4>& a, const std::array<int, 4>& b) {
    for (int k = 0; k < 4; ++k)
        if (std::abs(a[k] - b[k]) > 1) return false;
    return true;
}

// First in this file so that a whole-program run reaches it before the shared
// renderer exists; ctest runs it alone anyway.
TEST(ScreenShotUtilWithoutRenderer, SavesNothingAndSaysSo) {
    // The shared renderer is never destroyed, so once another test in this process has made it,
    // the case without a renderer can no longer be set up.
    if (RenderSystem::Current()) GTEST_SKIP() << "a renderer is already up in this process";
    TestHost test; // no render system
    TempDir dir;
    Camera* camera = CreateGameObject("Camera")->AddComponent<Camera>();
    // Starts after the setup, so that lines logged while the host and camera are made do not
    // count.
    LogCapture log;
    ScreenShotUtil::SaveScene(dir.path(), "blank", camera, 8);
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{"[ScreenShotUtil.SaveScene] 렌더러가 없어 화면을 저장할 수 없습니다."});
    EXPECT_TRUE(log.Infos().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/blank.png"));
}

/// A camera 10 x 10 world units wide on a square target, a red square over its
/// top-left quarter and a plain background elsewhere.
class ScreenShotTest : public ::testing::Test {
protected:
    ScreenShotTest() : _test(true) {
        GameObject* cam = CreateGameObject("Camera");
        camera = cam->AddComponent<Camera>();
        // This is half the height of the view, so a square target shows -5 to 5 on both axes.
        camera->SetOrthographicSize(5.f);
        camera->SetBackgroundColor(kBackground);
        GameObject* square = CreateGameObject("Square");
        // Centred here and 5 units wide, the square covers x from -5 to 0 and y from 0 to 5, which
        // ends exactly at the middle of the view.
        square->transform.localPosition = Vector3(-2.5f, 2.5f, 0.f);
        square->transform.localScale = Vector3(5.f, 5.f, 1.f);
        auto* sr = square->AddComponent<SpriteRenderer>();
        sr->SetSprite(GeneratedSprites::Get(GeneratedSprites::Square));
        sr->SetColor(kRed);
    }

    /// What the camera sees at `size` x `size`, rendered into a target of our own
    /// and read back (bottom row first).
    std::vector<Color> Capture(int size) {
        auto target = std::make_shared<RenderTexture>(size, size);
        camera->SetTargetTexture(target);
        camera->Render();
        std::vector<Color> out;
        Renderer::Current()->ReadPixels(target.get(), RectInt{0, 0, size, size}, out);
        // SaveScene uses a target it finds on the camera instead of rendering, so leaving this one
        // set would change what the next save does.
        camera->SetTargetTexture(nullptr);
        return out;
    }

    /// Compares a decoded PNG with an expected picture (bottom row first).
    ::testing::AssertionResult Matches(const Decoded& png, const std::vector<Color>& expected, int size) {
        // Checked first, because the loop below indexes both pictures by `size` and would read
        // outside a smaller one.
        if (png.width != size || png.height != size)
            return ::testing::AssertionFailure() << "size " << png.width << "x" << png.height;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // PNG rows count from the top and the expected rows from the bottom, so y is
                // flipped: at size 64, row 0 of the file is compared with row 63, which starts at
                // index 4032.
                const auto want = Bytes(expected[static_cast<std::size_t>(size - 1 - y) * size + x]);
                const auto got = png.At(x, y);
                if (!Near(want, got))
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << " from the top): " << got[0] << "," << got[1] << ","
                           << got[2] << "," << got[3] << " expected " << want[0] << "," << want[1] << "," << want[2]
                           << "," << want[3];
            }
        return ::testing::AssertionSuccess();
    }

    // Declared first, so the host and renderer are up before the constructor body creates objects,
    // and go down only after the other members.
    TestHost _test;
    TempDir dir;
    Camera* camera = nullptr;
};

TEST_F(ScreenShotTest, LargePicturesAreSavedAsTheCameraSeesThem) {
    const std::vector<Color> view = Capture(1024);
    LogCapture log;
    // The folder does not exist yet and its name ends in a slash; the save has to create it and
    // still report a path with a single slash.
    ScreenShotUtil::SaveScene(dir.path() + "/shots/", "view", camera, 1024);

    const std::string path = dir.path() + "/shots/view.png";
    EXPECT_EQ(log.Infos(), std::vector<std::string>{kSaved + path});
    // The save must not leave its temporary target on the camera or as the active one, or later
    // rendering would go there.
    EXPECT_EQ(camera->targetTexture(), nullptr);
    EXPECT_EQ(RenderTexture::active, nullptr);
    const auto png = Kestrune::Testing::ReadPng(path);
    ASSERT_TRUE(png);
    EXPECT_TRUE(Matches(*png, view, 1024));
    // The picture is the right way up: red in the top-left quarter only.
    EXPECT_TRUE(Near(png->At(200, 200), Bytes(kRed)));
    // The square's edges fall at pixel 512, so 200 and 800 are far from any blended edge.
    EXPECT_TRUE(Near(png->At(800, 200), Bytes(kBackground)));
    EXPECT_TRUE(Near(png->At(200, 800), Bytes(kBackground)));
}

TEST_F(ScreenShotTest, SmallPicturesAreResampledOnceOntoTheirOwnSize) {
    const int size = 96;
    const std::vector<Color> view = Capture(size);
    // Equal sizes do not make this a plain copy: the bilinear step is 95/96, so column 95 reads at
    // about 94.01.
    const std::vector<Color> resampled = TextureScaleUtil::ScalePixels(view, size, size, size, size, true);
    // Without this difference the comparison below would pass even if the save skipped the
    // resampling.
    ASSERT_NE(resampled, view); // the resampling shifts the square's edges
    LogCapture log;
    ScreenShotUtil::SaveScene(dir.path(), "small.png", camera, size);
    const auto png = Kestrune::Testing::ReadPng(dir.path() + "/small.png");
    ASSERT_TRUE(png);
    EXPECT_TRUE(Matches(*png, resampled, size));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ScreenShotTest, AnOwnTargetIsSavedWithoutRenderingAndThenCleared) {
    auto own = std::make_shared<RenderTexture>(64, 64);
    camera->SetTargetTexture(own);
    camera->Render();
    // Renders the unchanged scene again at the same size, so it equals what `own` holds. It also
    // clears the camera's target, which is why `own` is set again next.
    const std::vector<Color> before = Capture(64);
    camera->SetTargetTexture(own);
    camera->SetBackgroundColor(Color(0.f, 1.f, 0.f, 1.f)); // a render now would turn the picture green

    ScreenShotUtil::SaveScene(dir.path(), "own", camera, 64);
    const auto png = Kestrune::Testing::ReadPng(dir.path() + "/own.png");
    ASSERT_TRUE(png);
    // Resampled, as every small picture is, from the old content.
    EXPECT_TRUE(Matches(*png, TextureScaleUtil::ScalePixels(before, 64, 64, 64, 64, true), 64));
    EXPECT_EQ(camera->targetTexture(), nullptr);
}

TEST_F(ScreenShotTest, ASmallerOwnTargetFillsOnlyItsCorner) {
    camera->SetTargetTexture(std::make_shared<RenderTexture>(16, 16));
    camera->Render();
    LogCapture log;
    ScreenShotUtil::SaveScene(dir.path(), "corner", camera, 1024);
    const auto png = Kestrune::Testing::ReadPng(dir.path() + "/corner.png");
    ASSERT_TRUE(png);
    // The file keeps the requested size even though the target holds only 16 x 16 pixels.
    EXPECT_EQ(png->width, 1024);
    EXPECT_EQ(png->At(1000, 10), (std::array<int, 4>{0, 0, 0, 0})); // outside the target: transparent
    EXPECT_TRUE(Near(png->At(12, 1012), Bytes(kBackground)));       // inside, bottom-right of the view
    EXPECT_TRUE(log.Has(kSaved + dir.path() + "/corner.png"));
}

TEST_F(ScreenShotTest, FileNamesGetPngAppendedOnlyWhenNoLowerCasePngIsInThem) {
    // The search is case-sensitive and looks anywhere in the name: done.png.bak and mid.pngx stay
    // as they are, while upper.PNG gets a second ending.
    const std::pair<const char*, const char*> names[] = {
        {"plain", "plain.png"},         {"done.png", "done.png"}, {"done.png.bak", "done.png.bak"},
        {"upper.PNG", "upper.PNG.png"}, {"mid.pngx", "mid.pngx"},
    };
    for (auto [given, written] : names) {
        LogCapture log;
        ScreenShotUtil::SaveScene(dir.path() + "/", given, camera, 8);
        EXPECT_TRUE(std::filesystem::exists(dir.path() + "/" + written)) << given;
        EXPECT_TRUE(log.Has(kSaved + dir.path() + "/" + written)) << given;
        EXPECT_TRUE(log.Errors().empty()) << given;
    }
}

TEST_F(ScreenShotTest, MisuseLogsItsLineAndWritesNothing) {
    const std::string folder = dir.path() + "/made";
    struct Case {
        std::string folder, name;
        bool camera;
        int size;
        std::string line;
    };
    // Each row breaks one argument and keeps the others valid, so the expected line can come only
    // from that argument's check. The size lines also carry the rejected number.
    const Case cases[] = {
        {"", "a", true, 8, "[ScreenShotUtil.SaveScene] 폴더 경로가 정상적이지 않습니다."},
        {folder, "", true, 8, "[ScreenShotUtil.SaveScene] 파일 이름이 지정되지 않았습니다."},
        {folder, "a", false, 8, "[ScreenShotUtil.SaveScene] 카메라가 지정되지 않았습니다."},
        {folder, "a", true, 0, "[ScreenShotUtil.SaveScene] 출력 크기가 정상적이지 않습니다. 0"},
        {folder, "a", true, -4, "[ScreenShotUtil.SaveScene] 출력 크기가 정상적이지 않습니다. -4"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        ScreenShotUtil::SaveScene(c.folder, c.name, c.camera ? camera : nullptr, c.size);
        // Comparing the whole list also proves that a refusal logs one line and stops there.
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.line});
        EXPECT_TRUE(log.Infos().empty());
    }
    // The folder is made before the name is looked at, and stays.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Three kinds of refusal ran with this folder, so finding it empty shows that none left a
    // partial file.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(camera->targetTexture(), nullptr);
}

} // namespace
} // namespace Kestrune::Util
