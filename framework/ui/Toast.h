#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/HostContext.h"

#include <string>

namespace Kestrune::Engine {
class GameObject;
class Text;
} // namespace Kestrune::Engine

namespace Kestrune::UiKit {

/// A short note at the top of the screen for a second or so ("SOUND OFF"), over
/// the game and over the pause panel, on real time. BuildShell makes it.
class Toast : public Engine::Behaviour {
public:
    static inline Engine::ContextValue<Engine::Ref<Toast>> instance; ///< per host (see Engine::HostContext)

    /// Its note under `parent` (a canvas's object), itself on that object: a note
    /// hidden with its object would never count down.
    static Toast* Make(Engine::GameObject* parent);
    /// Shows `text`, in place of a note still showing.
    static void Show(const std::string& text);

    void Awake() override;
    void Update() override;

private:
    Engine::GameObject* _note = nullptr;
    Engine::Text* _text = nullptr;
    float _left = 0.f;
};

} // namespace Kestrune::UiKit
