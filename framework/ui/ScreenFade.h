#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/HostContext.h"

#include <string>

namespace Kestrune::Engine {
class GameObject;
class Image;
class Text;
} // namespace Kestrune::Engine

namespace Kestrune::UiKit {

class Spinner;

/// A veil over everything but the pause panel, in the theme's veil colour, so that
/// a change of scene shows that something is coming: Out darkens the screen (with
/// a spinner and a word), In clears it. It runs on real time and lets the pointer
/// through. BuildShell makes it; a game calls Out and In.
class ScreenFade : public Engine::Behaviour {
public:
    static inline Engine::ContextValue<Engine::Ref<ScreenFade>> instance; ///< per host (see Engine::HostContext)
    Engine::Image* veil = nullptr;
    Engine::Text* label = nullptr;
    Spinner* spinner = nullptr;

    /// Its veil, word and spinner under `parent` (a canvas's object), on that object.
    static ScreenFade* Make(Engine::GameObject* parent);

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

} // namespace Kestrune::UiKit
