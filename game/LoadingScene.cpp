/*
 * Builds the loading scene in code and registers that builder with the scene manager. The build
 * makes a camera, the two objects that carry the app and the loader, and a canvas with title,
 * spinner and progress bar. LoadingProgress sits on that canvas and is handed its dots and bar as
 * the build makes them; it then animates both from its own count of elapsed time, not from how far
 * the data has come.
 */
#include "game/GameScene.h"

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/loop/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/GeneratedSprites.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "framework/core/App.h"
#include "framework/core/Loader.h"
#include "game/Palette.h"

#include <algorithm>
#include <cmath>

namespace Kestrune::Game {

using namespace Engine;

namespace {

/// The loading scene's progress: a bar that fills over the minimum display time
/// and a ring of dots that turns while the data loads.
class LoadingProgress : public Behaviour {
public:
    RectTransform* fill = nullptr;
    std::vector<Image*> dots;

    void Update() override {
        _elapsed += Time::deltaTime();
        // Stops at 1, so a load that outlasts MIN_SECONDS leaves the bar full and no wider.
        float t = std::min(1.f, _elapsed / Core::Loader::MIN_SECONDS);
        if (fill) fill->anchorMax.x = t;
        // Ten steps a second, so eight dots take 0.8 s for a turn; an empty list counts as one to
        // avoid a modulo by zero.
        int lit = static_cast<int>(_elapsed * 10.f) % static_cast<int>(dots.empty() ? 1 : dots.size());
        for (std::size_t i = 0; i < dots.size(); ++i) {
            // Steps from the lit dot to this one; adding the size keeps the sum from going
            // negative. With eight dots, 0 steps gives alpha 1, 1 gives 0.88 and 7 gives 0.16.
            float d = static_cast<float>((static_cast<int>(i) - lit + static_cast<int>(dots.size())) %
                                         static_cast<int>(dots.size()));
            Color c = Palette::Buff;
            c.a = std::max(0.15f, 1.f - d * 0.12f);
            dots[i]->SetColor(c);
        }
    }

private:
    float _elapsed = 0.f;
};

} // namespace

void BuildLoadingScene() {
    GameObject* cam = CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<Camera>();
    camera->SetOrthographicSize(9.6f);
    camera->SetBackgroundColor(Palette::Background);

    // The bootstrap object (kept for the whole process) and the scene loader.
    CreateGameObject("App")->AddComponent<Core::App>();
    CreateGameObject("Loader")->AddComponent<Core::Loader>();

    GameObject* canvas = CreateGameObject("LoadingCanvas");
    canvas->AddComponent<Canvas>();
    Ui::AddText(Ui::Node("Title", canvas, {0.5f, 0.5f}, {1000.f, 240.f}, {0.f, 240.f}), "KESTRUNE", 160, Palette::Buff,
                TextAnchor::MiddleCenter, true);
    Ui::AddText(Ui::Node("Subtitle", canvas, {0.5f, 0.5f}, {1000.f, 80.f}, {0.f, 90.f}), "drop, bounce, score", 48,
                Palette::TextDim);

    GameObject* ring = Ui::Node("Spinner", canvas, {0.5f, 0.5f}, {200.f, 200.f}, {0.f, -200.f});
    auto* progress = canvas->AddComponent<LoadingProgress>();
    for (int i = 0; i < 8; ++i) {
        float a = static_cast<float>(i) * 3.14159265f / 4.f;
        // Sine on x and cosine on y put dot 0 at the top; dot 2, a quarter turn on, sits at (80,
        // 0).
        GameObject* dot = Ui::Node("Dot", ring, {0.5f, 0.5f}, {36.f, 36.f}, {std::sin(a) * 80.f, std::cos(a) * 80.f});
        progress->dots.push_back(Ui::AddImage(dot, Palette::Buff, GeneratedSprites::Circle));
    }
    GameObject* bar = Ui::Node("ProgressBar", canvas, {0.5f, 0.5f}, {640.f, 28.f}, {0.f, -420.f});
    Ui::AddImage(bar, Palette::Wall);
    GameObject* fill = CreateGameObject("Fill", bar);
    auto* fillRect = RectTransform::Of(fill);
    fillRect->anchorMin = {0.f, 0.f};
    // No width at first: both anchors are at x 0 and sizeDelta adds nothing, so the width is the
    // share of the bar that LoadingProgress writes to anchorMax.x.
    fillRect->anchorMax = {0.f, 1.f};
    fillRect->sizeDelta = {0.f, 0.f};
    Ui::AddImage(fill, Palette::Accent, nullptr);
    progress->fill = fillRect;
    Ui::AddText(Ui::Node("Hint", canvas, {0.5f, 0.f}, {1000.f, 80.f}, {0.f, 120.f}), "Loading...", 40,
                Palette::TextDim);
}

void RegisterLoadingScene() {
    SceneManager::Register(kLoadingSceneIndex, "Loading", [] { BuildLoadingScene(); });
}

} // namespace Kestrune::Game
