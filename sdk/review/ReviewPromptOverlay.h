#pragma once
#include "engine/loop/HostSystem.h"
#include "engine/render/Rect.h"

namespace Kestrune::Engine {
class RenderSystem;
class Renderer;
} // namespace Kestrune::Engine

namespace Kestrune::Sdk {

/// Puts the store's simulated rating prompt on screen (ReviewPrompt): while a
/// review flow waits for the user it draws a modal card with five stars and
/// "Not now" above everything else, blocks the input below it, and answers the
/// prompt from the pointer (a star, or "Not now") or the keys 1 to 5 and Escape.
/// Add it to the host (it reads the pointer after Update) and destroy it before
/// the render system; it installs the prompt's drawer and removes it again.
class ReviewPromptOverlay : public Engine::HostSystem {
public:
    explicit ReviewPromptOverlay(Engine::RenderSystem& renderSystem);
    ~ReviewPromptOverlay() override;
    ReviewPromptOverlay(const ReviewPromptOverlay&) = delete;
    ReviewPromptOverlay& operator=(const ReviewPromptOverlay&) = delete;

    /// Follows the prompt and takes this frame's pointer and keys.
    void LateFrame(float dt) override;

    // Layout in screen pixels (origin top left), for drawing, input and tests.
    static Engine::Rect CardRect(int width, int height);
    /// Star 1 to 5.
    static Engine::Rect StarRect(int width, int height, int star);
    static Engine::Rect NotNowRect(int width, int height);

private:
    void Draw(Engine::Renderer& r);

    Engine::RenderSystem& _render;
    int _overlay = 0;
    Engine::Renderer* _drawing = nullptr;
    int _hover = 0;
};

} // namespace Kestrune::Sdk
