#pragma once
#include "engine/core/Math.h"
#include "engine/render/Rect.h"
#include "engine/render/TextAnchor.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;

namespace Kestrune::Engine {

class RenderTexture;
class Sprite;
class Texture;

/// Four corners of a drawn quad in target pixels (origin top left, y down), in the
/// order bottom-left, top-left, top-right, bottom-right of the picture.
using Quad = std::array<Vector2, 4>;

/// The one drawing interface of the engine. Backends:
/// - window: an SDL accelerated renderer, the 9:16 picture letterboxed in a
///   resizable window (WindowRenderer);
/// - headless: our own integer rasteriser drawing into an SDL_Surface
///   (RasterRenderer, the default), or SDL's software renderer on a surface
///   (SdlSurfaceRenderer). Neither needs a display.
///
/// Every backend draws the frame into "the screen": a picture of `width()` ×
/// `height()` pixels that stays readable after it was presented, so screenshots
/// work the same way everywhere. Drawing goes to the current target (the screen,
/// or a render texture set with SetTarget) in its pixel coordinates, origin top
/// left. Colours blend with straight alpha: rgb = src·a + dst·(1 − a),
/// alpha = a + dst·(1 − a). Main thread only.
class Renderer {
public:
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// The most recently made renderer that still lives, or null.
    static Renderer* Current();
    /// True while the renderer with this id exists (textures use it to know whether
    /// their renderer-side copy is still theirs to free).
    static bool IsLive(std::uint64_t id);

    virtual bool headless() const = 0;
    /// A short name of the backend ("raster", "sdl-software", "window/opengl", ...).
    virtual std::string backendName() const = 0;
    /// Size of the screen picture in pixels.
    int width() const { return _width; }
    int height() const { return _height; }
    std::uint64_t id() const { return _id; }

    // --- frame ---
    /// Starts a frame: the screen becomes the target.
    void BeginFrame();
    /// Shows the screen picture (window) or finishes it (headless).
    virtual void Present() = 0;
    /// The window's size changed: a window backend fits its picture to it again.
    virtual void OnWindowResized() {}
    /// A window position (SDL event coordinates) in screen pixels.
    virtual Vector2 WindowToScreen(Vector2 window) const { return window; }
    long long presentedFrames() const { return _presented; }

    // --- targets ---
    /// Draws into `target` from now on (null: the screen). A target that cannot be
    /// made logs an error and leaves the screen as the target.
    void SetTarget(RenderTexture* target);
    RenderTexture* target() const { return _target; }
    int targetWidth() const;
    int targetHeight() const;
    /// Makes the backend's storage of a render texture (cleared); false with an
    /// error line when it cannot.
    virtual bool PrepareTarget(RenderTexture& target) = 0;
    virtual bool IsTargetReady(const RenderTexture& target) const = 0;

    // --- drawing, in target pixels ---
    virtual void Clear(Color color) = 0;
    virtual void FillRect(const Rect& pixels, Color color) = 0;
    virtual void FillQuad(const Quad& quad, Color color) = 0;
    /// Draws the part `source` of a texture (texture pixels, origin TOP left) onto
    /// the quad, multiplied by `tint`.
    virtual void DrawTexture(Texture& texture, const Rect& source, const Quad& quad, Color tint) = 0;
    /// A sprite stretched over a pixel rectangle (y down), e.g. for overlays.
    void DrawSprite(const Sprite& sprite, const Rect& pixels, Color tint);
    /// Text in a pixel rectangle (y down), wrapped at its width, for overlays and
    /// tools; glyphs are cached by string, size and weight.
    void DrawText(std::string_view text, const Rect& pixels, int pixelSize, Color color,
                  TextAnchor anchor = TextAnchor::MiddleCenter, bool bold = false);

    // --- reading back ---
    /// Pixels of `source` (origin bottom left) of a render texture, or of the screen
    /// for null, as float colours with row 0 at the bottom. The part of `source`
    /// outside the target is clipped: `out` holds the clipped rectangle, which is
    /// returned (empty when nothing overlaps).
    RectInt ReadPixels(RenderTexture* from, RectInt source, std::vector<Color>& out);

    /// Whether the picture's edges follow the axes (no turn, no shear): such quads
    /// are blitted, others are drawn as two triangles.
    static bool IsAxisAligned(const Quad& quad);
    /// False for a quad with a NaN or infinite corner (nothing is drawn for it).
    static bool IsFinite(const Quad& quad);

protected:
    Renderer();
    void SetScreenSize(int width, int height) {
        _width = width;
        _height = height;
    }
    void CountPresent() { ++_presented; }
    /// Binds the current target in the backend (null: the screen); false when the
    /// render texture cannot be used.
    virtual bool BindTarget(RenderTexture* target) = 0;
    /// Rows of `rect` (origin TOP left, inside the target) as ARGB words, top row first.
    virtual bool ReadTarget(RenderTexture* from, RectInt rect, std::vector<std::uint32_t>& out) = 0;
    /// Frees cached glyphs (backends call it before their SDL renderer goes).
    void ReleaseCaches();

private:
    struct TextCache;

    int _width = 0;
    int _height = 0;
    std::uint64_t _id;
    RenderTexture* _target = nullptr;
    long long _presented = 0;
    std::unique_ptr<TextCache> _textCache;
};

enum class HeadlessBackend { Raster, SdlSoftware };

/// A headless renderer of `width` × `height`; null with an error line when it
/// cannot be made.
std::unique_ptr<Renderer> CreateHeadlessRenderer(int width, int height,
                                                 HeadlessBackend backend = HeadlessBackend::Raster);

struct WindowOptions {
    int width = 540; ///< the picture keeps the aspect width : height in any window size
    int height = 960;
    bool vsync = false;
};
/// An accelerated renderer (software when none is available) drawing into a window
/// that the platform opened (PlatformWindow) and that outlives the renderer; null
/// with an error line when none can be made.
std::unique_ptr<Renderer> CreateWindowRenderer(SDL_Window* window, const WindowOptions& options);

/// The largest rectangle of the aspect `aspectW : aspectH` centred in an output of
/// `outW` × `outH` pixels (the letterbox of the picture in the window).
RectInt FitAspect(int outW, int outH, int aspectW, int aspectH);

} // namespace Kestrune::Engine
