#pragma once
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Kestrune::Engine {

/// A node of the scene: name, tag, activation, parent and ordered children, a
/// transform and components. Objects are made by the world (`World::Create`,
/// `Instantiate`) and owned by it; game code holds raw pointers within a frame and
/// `Ref`s across frames.
class GameObject : public Object {
public:
    explicit GameObject(std::string name);
    ~GameObject() override;

    std::string tag = "Untagged";
    Transform transform{this};

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    GameObject* parent() const { return _parent; }
    int childCount() const { return static_cast<int>(_children.size()); }
    /// Child i in order, or null (with an error line) when i is out of range.
    GameObject* GetChild(int i) const;
    const std::vector<GameObject*>& children() const { return _children; }
    /// Moves the object under `newParent` (null: top level). With
    /// `worldPositionStays` the world position, rotation and scale are kept,
    /// otherwise the local values are.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    int GetSiblingIndex() const;

    /// Keeps this object (and its children) when a scene is loaded.
    void DontDestroyOnLoad();
    bool keepAlive() const { return _keepAlive; }
    /// Build index of the scene the object belongs to (-1 for kept-alive objects).
    int scene() const { return _keepAlive ? -1 : _scene; }

    /// Adds a component of type T made from `args`. Whether it is a behaviour, and
    /// which callbacks it overrides, is decided here from T.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* c = owned.get();
        if constexpr (std::is_base_of_v<Behaviour, T>) {
            // Qualified: a class of the game may have members of the same names.
            static_cast<Component*>(c)->_behaviour = c;
            static_cast<Behaviour*>(c)->_callbacks = CallbacksOf<T>();
        }
        AttachComponent(std::move(owned));
        return c;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (c->IsAlive())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (c->IsAlive())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }

    /// First component of type T on this object or below it (pre-order).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (GameObject* child : _children)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }
    /// False while no behaviour was ever added: callbacks to this object can be
    /// skipped without looking at its components.
    bool mayHaveBehaviours() const { return _hadBehaviour; }

    /// Finds a descendant by a "a/b/c" path of names (children only, not itself).
    GameObject* Find(const std::string& path) const;

private:
    friend class World;
    friend class Component;
    void AttachComponent(std::unique_ptr<Component> component);
    void ActivateComponent(Component* c);
    void DeactivateComponent(Component* c);
    void PropagateActivation(bool nowActive);

    bool _activeSelf = true;
    bool _keepAlive = false;
    bool _destroyed = false;
    bool _hadBehaviour = false;
    int _scene = 0;
    GameObject* _parent = nullptr;
    std::vector<GameObject*> _children;
    std::vector<std::unique_ptr<Component>> _components;
    class World* _world = nullptr;
};

} // namespace Kestrune::Engine
