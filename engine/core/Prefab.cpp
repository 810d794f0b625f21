#include "engine/core/Prefab.h"

#include "engine/core/World.h"
#include "engine/platform/Log.h"

#include <exception>

namespace Kestrune::Engine {

namespace {

// Builds the template inside one world build, placed by `place` before the build
// closes, so every Awake sees the whole tree at its final placement. A builder
// that throws still closes the build (otherwise no later Awake would ever run);
// the failure is logged and gives no object.
template <class Place>
GameObject* Build(const Prefab& prefab, GameObject* parent, Place&& place) {
    if (!prefab.valid()) {
        Log::Error("[Instantiate] empty template");
        return nullptr;
    }
    World& world = World::Current();
    world.BeginBuild();
    GameObject* root = nullptr;
    try {
        root = prefab.BuildRaw(parent);
        if (root) place(root);
    } catch (const std::exception& e) {
        world.EndBuild();
        Log::Exception("[Instantiate] template " + prefab.name() + " failed: " + e.what());
        return nullptr;
    } catch (...) {
        world.EndBuild();
        Log::Exception("[Instantiate] template " + prefab.name() + " failed");
        return nullptr;
    }
    world.EndBuild();
    return root;
}

} // namespace

GameObject* Instantiate(const Prefab& prefab, GameObject* parent) {
    return Build(prefab, parent, [](GameObject*) {});
}

GameObject* Instantiate(const Prefab& prefab, Vector3 worldPosition, std::optional<float> worldRotation,
                        GameObject* parent) {
    return Build(prefab, parent, [&](GameObject* root) {
        if (worldRotation) root->transform.SetRotation(*worldRotation);
        root->transform.SetPosition(worldPosition);
    });
}

} // namespace Kestrune::Engine
