#pragma once
#include "engine/core/Transform.h"

namespace Kestrune::Engine {

class Renderer;

/// Something a camera draws in the world pass: sprites, world texts and world-space
/// canvases. The pass draws them by sorting order, then by creation (instance id).
class WorldDrawable {
public:
    virtual ~WorldDrawable() = default;
    virtual int worldSortingOrder() const = 0;
    /// Draws with `worldToPixels` mapping world units to target pixels (y down).
    virtual void DrawWorld(Renderer& renderer, const Affine2D& worldToPixels) = 0;
};

/// Something drawn on the screen after the cameras (screen-space canvases), by
/// sorting order, then creation.
class ScreenDrawable {
public:
    virtual ~ScreenDrawable() = default;
    virtual int screenSortingOrder() const = 0;
    virtual void DrawScreen(Renderer& renderer) = 0;
};

} // namespace Kestrune::Engine
