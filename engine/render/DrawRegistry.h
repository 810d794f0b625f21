#pragma once
#include "engine/render/WorldDrawable.h"

#include <memory>
#include <vector>

namespace Kestrune::Engine {

class Camera;
class Component;

/// The drawable components that are active in the hierarchy, kept up to date by
/// their activation hooks. Entries hold the owner's life token, so objects freed
/// with their world (a host that ended) drop out without a callback.
class DrawRegistry {
public:
    static void AddWorld(Component* owner, WorldDrawable* drawable);
    static void AddScreen(Component* owner, ScreenDrawable* drawable);
    static void AddCamera(Camera* camera);
    static void Remove(Component* owner);

    /// Enabled world drawables in drawing order: sorting order, then creation.
    static std::vector<WorldDrawable*> World();
    /// Enabled screen drawables in drawing order.
    static std::vector<ScreenDrawable*> Screen();
    /// Enabled cameras, by depth, then creation.
    static std::vector<Camera*> Cameras();
};

} // namespace Kestrune::Engine
