#include "framework/ui/Shell.h"

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "framework/ui/KeyboardFocus.h"
#include "framework/ui/ScreenFade.h"
#include "framework/ui/Toast.h"

namespace Kestrune::UiKit {

using namespace Engine;

GameObject* BuildShell(PausePanel panel) {
    GameObject* shell = CreateGameObject("Shell");
    shell->DontDestroyOnLoad();

    // The fade under the pause panel: a pause during a change of scene still shows.
    GameObject* fadeCanvas = CreateGameObject("FadeCanvas", shell);
    fadeCanvas->AddComponent<Canvas>()->sortingOrder = 45;
    ScreenFade::Make(fadeCanvas);

    GameObject* pauseCanvas = CreateGameObject("PauseCanvas", shell);
    pauseCanvas->AddComponent<Canvas>()->sortingOrder = 50;
    pauseCanvas->AddComponent<PauseMenu>()->Build(std::move(panel));
    Toast::Make(pauseCanvas);

    shell->AddComponent<KeyboardFocus>();
    return shell;
}

} // namespace Kestrune::UiKit
