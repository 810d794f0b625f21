#pragma once
#include "engine/core/Object.h"
#include "engine/sequence/Sequence.h"
#include "framework/util/SpriteImport.h"

namespace Kestrune::Engine {
class Image;
class SpriteRenderer;
} // namespace Kestrune::Engine

namespace Kestrune::Util {

/// Shows its sprites one after another on a UI image and/or a sprite renderer,
/// each for `m_Interval` seconds, once or in a loop. The last frame stays shown
/// when a run that does not loop ends.
class SpriteAnimator : public SpriteImport {
public:
    /// Resize the image to each sprite's native size after showing it.
    bool m_SetNativeSize = false;
    /// Whether the run started on enable loops.
    bool m_Loop = true;
    /// Start playing whenever the component is enabled.
    bool playOnAwake = true;
    Engine::Ref<Engine::Image> m_Image;
    Engine::Ref<Engine::SpriteRenderer> m_Renderer;
    /// Seconds each frame stays.
    float m_Interval = 0.1f;

    /// (Re)starts the animation from the first frame; a running one is stopped first.
    void Play(bool inLoop);

    void OnEnable() override;

private:
    Engine::Sequence Co_Sprite(bool inLoop);
};

} // namespace Kestrune::Util
