#include "engine/core/Prefab.h"

#include "engine/core/World.h"
#include "engine/platform/Log.h"

namespace Kestrune::Engine {

GameObject* Instantiate(const Prefab& prefab, GameObject* parent) {
    if (!prefab.valid()) {
        Log::Error("[Instantiate] empty template");
        return nullptr;
    }
    World& world = World::Current();
    world.BeginBuild();
    GameObject* root = prefab.BuildRaw(parent);
    world.EndBuild();
    return root;
}

GameObject* Instantiate(const Prefab& prefab, Vector3 worldPosition, std::optional<float> worldRotation, GameObject* parent) {
    if (!prefab.valid()) {
        Log::Error("[Instantiate] empty template");
        return nullptr;
    }
    World& world = World::Current();
    world.BeginBuild();
    GameObject* root = prefab.BuildRaw(parent);
    if (root) {
        if (worldRotation) root->transform.SetRotation(*worldRotation);
        root->transform.SetPosition(worldPosition);
    }
    world.EndBuild();
    return root;
}

} // namespace Kestrune::Engine
