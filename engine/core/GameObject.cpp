/*
 * Keeps the tree of game objects and turns changes in it into component callbacks. SetActive and
 * SetParent compare the effective activity before and after, and call PropagateActivation only
 * when it differs. That walks the components and then the children, through ActivateComponent and
 * DeactivateComponent, whose flags keep each notification paired. While a world build is open,
 * activations are queued in the world instead of run. Callbacks may change the tree or destroy
 * things, so state is checked again after them.
 */
#include "engine/core/GameObject.h"

#include "engine/core/World.h"
#include "engine/platform/Log.h"

#include <algorithm>

namespace Kestrune::Engine {

GameObject::GameObject(std::string n) { name = std::move(n); }

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    if (_destroyed) return false;
    // One inactive ancestor is enough to make the whole branch below it inactive.
    for (const GameObject* o = this; o; o = o->_parent)
        if (!o->_activeSelf) return false;
    return true;
}

GameObject* GameObject::GetChild(int i) const {
    if (i < 0 || i >= childCount()) {
        Log::Error("[GameObject.GetChild] " + name + " has no child " + std::to_string(i));
        return nullptr;
    }
    return _children[static_cast<std::size_t>(i)];
}

int GameObject::GetSiblingIndex() const {
    if (!_parent) return 0;
    auto& sib = _parent->_children;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void GameObject::DontDestroyOnLoad() {
    // Like the engine we model, only a top-level object can be kept; a child is
    // kept by keeping its root.
    GameObject* root = this;
    while (root->_parent) root = root->_parent;
    root->_keepAlive = true;
}

// Walks down one name per slash, taking the first child that matches at each level without going
// back to try a later namesake. For "a/b" the first pass reads "a" and moves start to 2, the
// second reads "b" and ends. A trailing slash, as in "a/", looks for a child with an empty name.
GameObject* GameObject::Find(const std::string& path) const {
    const GameObject* node = this;
    std::size_t start = 0;
    while (node && start <= path.size()) {
        auto end = path.find('/', start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const GameObject* next = nullptr;
        for (GameObject* c : node->_children)
            if (c->name == part) {
                next = c;
                break;
            }
        node = next;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return const_cast<GameObject*>(node == this ? nullptr : node);
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == _parent || newParent == this) return;
    // A destroyed object is freed at the end of the frame: neither it nor a new
    // child of it may stay in a live tree past that.
    if (_destroyed || (newParent && newParent->_destroyed)) {
        Log::Error("[GameObject.SetParent] " + name +
                   (_destroyed ? " is destroyed" : " cannot move under the destroyed " + newParent->name));
        return;
    }
    // Climbing from the new parent must not meet this object, or the tree would become a loop and
    // every walk up the parents would never end.
    for (GameObject* p = newParent; p; p = p->_parent)
        if (p == this) {
            Log::Error("[GameObject.SetParent] " + name + " cannot become a child of its own descendant");
            return;
        }
    // Activity and world placement are read before relinking, because all of them depend on the
    // old parent.
    bool wasActive = activeInHierarchy();
    Vector3 worldPos = transform.position();
    float worldRot = transform.rotation();
    Vector2 worldScale = transform.lossyScale();

    if (_parent) std::erase(_parent->_children, this);
    _parent = newParent;
    if (_parent) {
        _parent->_children.push_back(this);
        // Only a root carries the keep-alive mark, so an object that becomes a child gives up its
        // own and follows its new root.
        _keepAlive = false;
        _scene = _parent->_scene;
    }
    if (worldPositionStays) {
        transform.SetPosition(worldPos);
        transform.SetRotation(worldRot);
        Vector2 ps = _parent ? _parent->transform.lossyScale() : Vector2{1.f, 1.f};
        // The parent's scale is divided out: a world scale of 2 under a parent scaled by 4 needs a
        // local 0.5. A zero parent scale cannot be divided by, so the world scale is used as it
        // is.
        transform.localScale = {ps.x != 0.f ? worldScale.x / ps.x : worldScale.x,
                                ps.y != 0.f ? worldScale.y / ps.y : worldScale.y, transform.localScale.z};
    }
    bool nowActive = activeInHierarchy();
    if (wasActive != nowActive) PropagateActivation(nowActive);
}

void GameObject::SetActive(bool active) {
    if (_destroyed || _activeSelf == active) return;
    bool was = activeInHierarchy();
    _activeSelf = active;
    bool now = activeInHierarchy();
    if (was != now) PropagateActivation(now);
}

void GameObject::PropagateActivation(bool nowActive) {
    if (_destroyed) return;
    // Only activation waits for the build to close; deactivation runs at once even inside one.
    if (_world && _world->_buildDepth > 0 && nowActive) {
        // Inside an open build the activation happens when the build closes.
        for (auto& c : _components) _world->_pendingActivation.push_back(c.get());
    } else {
        // Walk a snapshot: a callback may add components or children.
        std::vector<Component*> comps;
        comps.reserve(_components.size());
        for (auto& c : _components) comps.push_back(c.get());
        for (Component* c : comps) {
            if (!c->IsAlive()) continue;
            if (nowActive != activeInHierarchy()) return; // a callback changed it again
            if (nowActive)
                ActivateComponent(c);
            else
                DeactivateComponent(c);
        }
    }
    std::vector<GameObject*> kids = _children;
    // A child switched off itself was inactive before and stays so, and its whole branch is
    // skipped.
    for (GameObject* child : kids)
        if (child->_activeSelf && !child->_destroyed) child->PropagateActivation(nowActive);
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->_gameObject = this;
    if (c->asBehaviour()) _hadBehaviour = true;
    _components.push_back(std::move(component));
    if (_destroyed) {
        // It goes with its object at the end of the frame and never runs.
        Log::Warning("[GameObject.AddComponent] " + name + " is destroyed; the new component is destroyed with it");
        c->MarkDestroyed();
        return;
    }
    if (_world) {
        // Registered even when the object is inactive; only the callbacks wait.
        _world->Register(c);
        if (_world->_buildDepth > 0) {
            _world->_pendingActivation.push_back(c);
            return;
        }
    }
    ActivateComponent(c);
}

// Brings one component as far as the current state allows, and may be called again later to go
// further. On an inactive object it stops after OnAttached, so Awake waits for the first
// activation. The attached and awoken flags make those two steps happen once.
void GameObject::ActivateComponent(Component* c) {
    if (!c->IsAlive() || _destroyed) return;
    if (!c->_attached) {
        c->_attached = true;
        c->OnAttached();
    }
    if (!activeInHierarchy() || c->_activeNotified) return;
    if (Behaviour* b = c->asBehaviour()) {
        if (!b->_awoken) {
            b->_awoken = true;
            b->Awake();
            // Awake may destroy the behaviour or deactivate its object. After a deactivation the
            // next activation carries on from here, without a second Awake.
            if (!b->IsAlive() || !activeInHierarchy()) return;
        }
        c->_activeNotified = true;
        if (b->_enabled && !b->_enabledNotified) {
            b->_enabledNotified = true;
            b->OnEnable();
            if (!b->IsAlive()) return;
        }
    } else {
        c->_activeNotified = true;
    }
    c->OnActivated();
}

void GameObject::DeactivateComponent(Component* c) {
    // A component that was never told it is active gets no deactivation callbacks either.
    if (!c->_activeNotified) return;
    c->_activeNotified = false;
    if (Behaviour* b = c->asBehaviour()) {
        // Sequences end before OnDisable runs, matching the rule that an inactive object runs
        // none.
        if (_world) _world->scheduler().StopAll(b);
        if (b->_enabledNotified) {
            b->_enabledNotified = false;
            b->OnDisable();
        }
    }
    c->OnDeactivated();
}

} // namespace Kestrune::Engine
