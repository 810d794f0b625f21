#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/RectTransform.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Kestrune::Engine::Testing {

/// A headless host with a render system of the given size, a fresh data folder,
/// and the log lines of the test collected.
class RenderFixture : public ::testing::Test {
protected:
    void SetUpRender(int width, int height, HeadlessBackend backend = HeadlessBackend::Raster) {
        dir = data.path();
        host = std::make_unique<Host>(HostConfig{});
        RenderConfig rc;
        rc.width = width;
        rc.height = height;
        rc.headlessBackend = backend;
        render = std::make_unique<RenderSystem>(rc);
        host->AddSystem(render.get());
    }
    void TearDown() override {
        render.reset();
        host.reset();
    }

    /// A warning or worse mentions `part`.
    bool Logged(const std::string& part) const {
        for (auto& l : log.Lines())
            if (l.type != LogType::Log && l.text.find(part) != std::string::npos) return true;
        return false;
    }

    Camera* MakeCamera(float orthographicSize, Color background) {
        GameObject* o = CreateGameObject("Main Camera");
        o->tag = "MainCamera";
        auto* c = o->AddComponent<Camera>();
        c->SetOrthographicSize(orthographicSize);
        c->SetBackgroundColor(background);
        return c;
    }

    /// A UI element with one anchor point, `size` reference pixels, its pivot
    /// `position` away from the anchor.
    static GameObject* Element(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 size,
                               Vector2 position = {}) {
        GameObject* o = CreateGameObject(name, parent);
        RectTransform::Of(o)->Place(anchor, size, position);
        return o;
    }

    /// The screen pixel at (x, y) (origin top left) of the last frame.
    Color ScreenPixel(int x, int y) {
        std::vector<Color> px;
        render->renderer().ReadPixels(nullptr, RectInt{x, render->renderer().height() - 1 - y, 1, 1}, px);
        return px.empty() ? Color{-1.f, -1.f, -1.f, -1.f} : px[0];
    }

    long long Frame() const { return host->frameCount(); }

    Kestrune::Testing::TempDataDir data;
    Kestrune::Testing::LogCapture log;
    std::filesystem::path dir; ///< the data folder
    std::unique_ptr<Host> host;
    std::unique_ptr<RenderSystem> render;
};

/// Colours equal within `tolerance` per channel (8-bit rounding, filtering).
inline ::testing::AssertionResult Near(Color a, Color b, float tolerance = 2.5f / 255.f) {
    if (std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
        std::abs(a.a - b.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") vs (" << b.r
                                         << ", " << b.g << ", " << b.b << ", " << b.a << ")";
}

} // namespace Kestrune::Engine::Testing
