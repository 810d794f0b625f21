#pragma once
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <memory>
#include <vector>

namespace Kestrune::Engine {

class Renderer;
class RenderTexture;

enum class CameraClearFlags { SolidColor, Nothing };

/// An orthographic 2D camera at its object's position (and z rotation). It sees
/// `orthographicSize` world units above and below its centre; the width follows the
/// aspect of its target. Each frame the render system draws every active camera in
/// depth order: cameras with a target texture into that texture, the others onto
/// the screen. `Render()` draws one camera at once, e.g. for a screenshot.
class Camera : public Behaviour {
public:
    /// Half the view height in world units.
    float orthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float size) { _orthographicSize = size; }
    Color backgroundColor() const { return _background; }
    void SetBackgroundColor(Color color) { _background = color; }
    CameraClearFlags clearFlags() const { return _clearFlags; }
    void SetClearFlags(CameraClearFlags flags) { _clearFlags = flags; }
    /// Cameras draw in increasing depth; equal depths in creation order.
    float depth() const { return _depth; }
    void SetDepth(float depth) { _depth = depth; }
    /// Null: the camera draws onto the screen.
    const std::shared_ptr<RenderTexture>& targetTexture() const { return _target; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> target) { _target = std::move(target); }

    /// The camera tagged "MainCamera", else the first active camera in depth order;
    /// null when there is none.
    static Camera* main();
    /// Every active, enabled camera in drawing order.
    static std::vector<Camera*> allCameras();

    /// Draws the world into the target texture (or the screen) now. Without a
    /// renderer it logs an error and draws nothing.
    void Render();
    /// The same with a given renderer (the render system's frame).
    void RenderWith(Renderer& renderer);

    /// Size of what the camera draws into: its target, else the screen.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    /// World units to target pixels (origin top left, y down).
    Affine2D WorldToPixelMatrix(int targetWidth, int targetHeight) const;
    Vector2 WorldToScreenPoint(Vector2 world) const;
    Vector2 ScreenToWorldPoint(Vector2 screen) const;

protected:
    void OnActivated() override;
    void OnDeactivated() override;

private:
    float _orthographicSize = 5.f;
    Color _background = Color::Hex(0x1E2A3A);
    CameraClearFlags _clearFlags = CameraClearFlags::SolidColor;
    float _depth = 0.f;
    std::shared_ptr<RenderTexture> _target;
};

} // namespace Kestrune::Engine
