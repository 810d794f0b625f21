#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/HostContext.h"

#include <string>

namespace Kestrune::Engine {
class Button;
class GameObject;
class Text;
} // namespace Kestrune::Engine

namespace Kestrune::Game {

/// The pause panel and the keys that work everywhere: Escape and P pause and
/// resume, M switches the sound. Pausing is the host's pause (Host::SetPaused), so
/// the framework's pause handlers run and game time stands still; the panel shows
/// whenever the host is paused, also after a minimise or a focus loss, and offers
/// resume, sound, music, haptics and quit. Over a full-screen ad or a prompt the
/// game does not pause from the keyboard (the ad holds the screen); a pause that
/// came from the window ends there when the window comes back. While paused the
/// frame-rate cap is halved and a frame is drawn only when something changed it
/// (RenderSystem::SetRedrawOnChange).
class PauseMenu : public Engine::Behaviour {
public:
    static inline Engine::ContextValue<Engine::Ref<PauseMenu>> instance; ///< per host (see Engine::HostContext)

    /// Makes the panel under this object's canvas; `showKeys` lists the keys.
    void Build(bool showKeys);

    static void Pause();
    static void Resume();
    static bool Paused();
    /// Sound on or off (M), with a short note on screen.
    static void ToggleSound();

    /// Shows a short note at the top of the screen for a second or so.
    static void Toast(const std::string& text);

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    void Refresh();

    Engine::GameObject* _panel = nullptr;
    Engine::Text* _sound = nullptr;
    Engine::Text* _music = nullptr;
    Engine::Text* _haptics = nullptr;
    Engine::GameObject* _toast = nullptr;
    Engine::Text* _toastText = nullptr;
    float _toastLeft = 0.f;
    int _playRate = 0; ///< the frame-rate cap before the pause, given back at resume
};

} // namespace Kestrune::Game
