#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/HostContext.h"

#include <string>

namespace Kestrune::Engine {
class Image;
class Text;
} // namespace Kestrune::Engine

namespace Kestrune::Game {

class Focusable;
class Spinner;

/// What lives above the scenes for the whole run: the pause menu, the screen fade
/// and the keyboard's focus, on one object kept across scene loads.
/// `showKeys` adds the desktop keys to the pause panel.
Engine::GameObject* BuildShell(bool showKeys);

/// A dark veil over everything but the pause menu, so that a change of scene shows
/// that something is coming: Out darkens the screen (with a spinner and a word),
/// In clears it. It runs on real time and lets the pointer through.
class ScreenFade : public Engine::Behaviour {
public:
    static inline Engine::ContextValue<Engine::Ref<ScreenFade>> instance; ///< per host (see Engine::HostContext)
    Engine::Image* veil = nullptr;
    Engine::Text* label = nullptr;
    Spinner* spinner = nullptr;

    /// Darkens over `seconds` and stays dark.
    static void Out(float seconds, const std::string& text);
    /// Clears over `seconds`, from where it is.
    static void In(float seconds);
    /// How dark it is, 0 to 1.
    static float Alpha();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Show(float alpha);
    float _alpha = 0.f;
    float _target = 0.f;
    float _speed = 1.f;
};

/// The keyboard's way through the controls (see Focusable): on the topmost screen
/// that has reachable controls, Space or Return presses the focused one, Tab and
/// the arrow keys move the focus. The focus ring shows once any key was used, until
/// the pointer is pressed; a move key while it is hidden first shows it where the
/// focus is. Nothing happens while an ad or a prompt covers the game.
class KeyboardFocus : public Engine::Behaviour {
public:
    void Update() override;

private:
    Engine::Ref<Focusable> _focused;
    bool _ringsShown = false;
    float _time = 0.f;
};

} // namespace Kestrune::Game
