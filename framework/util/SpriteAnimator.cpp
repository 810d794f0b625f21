#include "framework/util/SpriteAnimator.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"

namespace Kestrune::Util {

using namespace Kestrune::Engine;

void SpriteAnimator::OnEnable() {
    if (playOnAwake) Play(m_Loop);
}

void SpriteAnimator::Play(bool inLoop) {
    StopSequence("Co_Sprite");
    if (!isActiveAndEnabled()) {
        // A sequence of an inactive component would animate an object nobody sees;
        // enabling it with playOnAwake starts it again anyway.
        Log::Warning("[SpriteAnimator.Play] " + (gameObject() ? gameObject()->name : std::string("?")) +
                     " is not active; nothing plays");
        return;
    }
    StartSequence("Co_Sprite", Co_Sprite(inLoop));
}

Sequence SpriteAnimator::Co_Sprite(bool inLoop) {
    do {
        // The list is read afresh on every step: the scene may change it meanwhile.
        for (std::size_t i = 0; i < m_Sprites.size(); ++i) {
            const std::shared_ptr<Sprite> sprite = m_Sprites[i];
            if (Image* image = m_Image.get()) {
                image->SetSprite(sprite);
                if (m_SetNativeSize) image->SetNativeSize();
            }
            if (SpriteRenderer* renderer = m_Renderer.get()) renderer->SetSprite(sprite);
            co_await Wait::Seconds{m_Interval};
        }
        // With nothing to show a loop would come straight back here; give the frame up.
        if (inLoop && m_Sprites.empty()) co_await Wait::NextFrame{};
    } while (inLoop);
}

} // namespace Kestrune::Util
