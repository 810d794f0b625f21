#pragma once
#include "engine/render/SdlRenderer.h"

struct SDL_Window;

namespace Kestrune::Engine {

/// An accelerated SDL renderer (software when the machine has none) in a window
/// that the platform opened and owns. The frame is drawn into a screen texture of
/// the letterboxed area,
/// which keeps the aspect of the starting size (9:16) however the window is
/// resized; presenting copies it into the window between black bars. The screen
/// texture stays readable after presenting, for screenshots.
class WindowRenderer : public SdlRenderer {
public:
    /// Null with an error line when no renderer can be made for the window.
    static std::unique_ptr<WindowRenderer> Create(SDL_Window* window, const WindowOptions& options);
    ~WindowRenderer() override;

    bool headless() const override { return false; }
    std::string backendName() const override;
    void Present() override;
    void OnWindowResized() override { Layout(); }
    Vector2 WindowToScreen(Vector2 window) const override;

    SDL_Window* window() const { return _window; }
    /// The letterboxed picture inside the window's output, in output pixels.
    RectInt letterbox() const { return _letterbox; }

protected:
    SDL_Texture* screenTexture() const override { return _screen; }

private:
    WindowRenderer() = default;
    /// Fits the picture to the window's current output size; remakes the screen
    /// texture when its size changes.
    bool Layout();

    SDL_Window* _window = nullptr;
    SDL_Texture* _screen = nullptr;
    RectInt _letterbox{};
    int _outW = 0;
    int _outH = 0;
    int _aspectW = 9;
    int _aspectH = 16;
};

} // namespace Kestrune::Engine
