/*
 * Turns a camera's position, rotation and size into one world-to-pixel matrix and draws the
 * registry's world drawables through it. Activation hooks put the camera into the registry that
 * main() and allCameras() read. The point conversions rebuild the matrix from the current target
 * size on each call, so nothing cached can go stale.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/render/DrawRegistry.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

namespace Kestrune::Engine {

void Camera::OnActivated() { DrawRegistry::AddCamera(this); }
void Camera::OnDeactivated() { DrawRegistry::Remove(this); }

std::vector<Camera*> Camera::allCameras() { return DrawRegistry::Cameras(); }

Camera* Camera::main() {
    auto cameras = DrawRegistry::Cameras();
    for (Camera* c : cameras)
        if (c->tag() == "MainCamera") return c;
    return cameras.empty() ? nullptr : cameras.front();
}

int Camera::pixelWidth() const { return _target ? _target->width() : Screen::width(); }
int Camera::pixelHeight() const { return _target ? _target->height() : Screen::height(); }
float Camera::aspect() const {
    const int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.f;
}

// With size 5 and h = 1000, ppu is 1000 / 10 = 100, so a point 2 units above an unrotated camera
// lands at y = -200 + 500 = 300. The minus on ppu is there because pixel rows count downwards.
Affine2D Camera::WorldToPixelMatrix(int w, int h) const {
    const float size = _orthographicSize > 0.f ? _orthographicSize : 1e-3f;
    const float ppu = static_cast<float>(h) / (2.f * size);
    const Affine2D view{ppu, 0.f, 0.f, -ppu, static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f};
    // The camera's own scale does not zoom: only its place and turn count.
    const Affine2D placement = Affine2D::TRS(transform().position().xy(), transform().rotation(), {1.f, 1.f});
    return view * placement.Inverse();
}

Vector2 Camera::WorldToScreenPoint(Vector2 world) const {
    return WorldToPixelMatrix(pixelWidth(), pixelHeight()).Apply(world);
}

Vector2 Camera::ScreenToWorldPoint(Vector2 screen) const {
    return WorldToPixelMatrix(pixelWidth(), pixelHeight()).Inverse().Apply(screen);
}

void Camera::Render() {
    Renderer* r = Renderer::Current();
    if (!r) {
        Log::Error("[Camera.Render] no renderer: nothing drawn");
        return;
    }
    RenderWith(*r);
}

void Camera::RenderWith(Renderer& r) {
    // Put back at the end, so that a Render() call in the middle of other drawing does not
    // redirect what follows.
    RenderTexture* previous = r.target();
    r.SetTarget(_target.get());
    if (_clearFlags == CameraClearFlags::SolidColor) r.Clear(_background);
    const Affine2D m = WorldToPixelMatrix(r.targetWidth(), r.targetHeight());
    for (WorldDrawable* d : DrawRegistry::World()) d->DrawWorld(r, m);
    r.SetTarget(previous);
}

} // namespace Kestrune::Engine
