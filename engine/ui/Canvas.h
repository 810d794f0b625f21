#pragma once
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/Rect.h"
#include "engine/render/WorldDrawable.h"

namespace Kestrune::Engine {

enum class CanvasRenderMode { ScreenSpaceOverlay, WorldSpace };

/// The root of a UI tree.
///
/// A screen-space canvas lays its elements out in the reference space
/// (1080 × 1920, origin bottom left, y up) and scales that space onto the screen
/// with the largest scale that fits, centred (letterboxed). Screen canvases draw
/// after the cameras, lowest sorting order first.
///
/// A world-space canvas lays its elements out in its own space (its RectTransform
/// rectangle, else the reference size centred on its origin) and maps that through
/// its transform into the world, so a canvas scaled by 0.01 makes 1080 reference
/// pixels 10.8 world units. It draws in the camera's world pass by sorting order
/// with the sprites. Plain objects with sprite renderers under it draw as sprites.
///
/// Elements draw in hierarchy order (a parent before its children, children in
/// order), so later siblings are on top. A canvas inside another canvas is part of
/// the outer one.
class Canvas : public Behaviour, public WorldDrawable, public ScreenDrawable {
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    Vector2 referenceResolution{1080.f, 1920.f};

    /// The canvas's root rectangle in its own space.
    Rect rootRect() const;
    /// Canvas space to screen pixels for a screen of `width` × `height` (through the
    /// main camera for a world-space canvas).
    Affine2D CanvasToScreen(int width, int height) const;
    /// Reference pixels per screen pixel for a screen canvas on this screen size.
    float ScaleFactor(int width, int height) const;
    /// True when no ancestor carries an active canvas.
    bool isRootCanvas() const;

    /// Screen pixels to reference space of a screen canvas and back, on the current
    /// screen (the 1080 × 1920 reference space unless another resolution is given).
    static Vector2 ScreenToReference(Vector2 screen, Vector2 referenceResolution = {1080.f, 1920.f});
    static Vector2 ReferenceToScreen(Vector2 reference, Vector2 referenceResolution = {1080.f, 1920.f});

    int worldSortingOrder() const override { return sortingOrder; }
    void DrawWorld(Renderer& renderer, const Affine2D& worldToPixels) override;
    int screenSortingOrder() const override { return sortingOrder; }
    void DrawScreen(Renderer& renderer) override;

protected:
    void OnActivated() override;
    void OnDeactivated() override;
};

} // namespace Kestrune::Engine
