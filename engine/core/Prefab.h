#pragma once
#include "engine/core/GameObject.h"

#include <functional>
#include <optional>
#include <string>

namespace Kestrune::Engine {

/// A named template that builds an object tree. `build` makes the tree's root under
/// the given parent (which may be null) and returns it; Instantiate wraps it in a
/// world build so every Awake runs after the whole tree exists and is placed.
class Prefab {
public:
    using Builder = std::function<GameObject*(GameObject* parent)>;
    Prefab() = default;
    Prefab(std::string name, Builder build) : _name(std::move(name)), _build(std::move(build)) {}

    const std::string& name() const { return _name; }
    bool valid() const { return static_cast<bool>(_build); }
    GameObject* BuildRaw(GameObject* parent) const { return _build ? _build(parent) : nullptr; }

private:
    std::string _name;
    Builder _build;
};

/// A copy of the template under `parent` with the template's own local placement.
GameObject* Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
/// A copy placed at a world position (and, when given, a world z rotation in
/// degrees; otherwise the template's rotation), under `parent`.
GameObject* Instantiate(const Prefab& prefab, Vector3 worldPosition, std::optional<float> worldRotation,
                        GameObject* parent = nullptr);

} // namespace Kestrune::Engine
