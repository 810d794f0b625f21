/*
 * Puts a camera and a canvas with three texts into the current world; Host::LoadScene calls it
 * while the build is still open, so nothing here awakes before EndBuild.
 */
#include "engine/loop/FailureScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"

namespace Kestrune::Engine {

void BuildFailureScreen(const std::string& reason) {
    // The failed scene's own camera went with its objects, so the screen brings one.
    GameObject* cam = CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<Camera>();
    camera->SetOrthographicSize(9.6f);
    camera->SetBackgroundColor(Color::Hex(0x201018));
    GameObject* canvas = CreateGameObject("FailureCanvas");
    // Kept-alive objects survive the unload, so their canvases may still be there beside this one.
    canvas->AddComponent<Canvas>()->sortingOrder = 1000;
    Ui::AddText(Ui::Node("Title", canvas, {0.5f, 0.5f}, {1000.f, 200.f}, {0.f, 300.f}), "THE GAME CANNOT START", 60,
                Color::Hex(0xFF6B6B), TextAnchor::MiddleCenter, true);
    // Arrives as a whole sentence, such as "Scene 3 failed to build: an unknown error".
    Ui::AddText(Ui::Node("Reason", canvas, {0.5f, 0.5f}, {960.f, 600.f}, {0.f, -80.f}), reason, 40, Color::White());
    Ui::AddText(Ui::Node("Hint", canvas, {0.5f, 0.5f}, {960.f, 160.f}, {0.f, -520.f}),
                "Reinstall the game, or check its files; the log has the details.", 36, Color::Hex(0xB0B0C0));
}

} // namespace Kestrune::Engine
