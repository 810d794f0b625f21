#include "engine/render/DrawRegistry.h"

#include "engine/core/Component.h"
#include "engine/render/Camera.h"

#include <algorithm>

namespace Kestrune::Engine {

namespace {
template <class T>
struct Entry {
    Component* owner;
    std::shared_ptr<bool> alive;
    T* item;
};
template <class T>
std::vector<Entry<T>>& List() {
    static std::vector<Entry<T>> list;
    return list;
}
template <class T>
void Add(Component* owner, T* item) {
    auto& list = List<T>();
    for (auto& e : list)
        if (e.owner == owner && *e.alive) return;
    list.push_back({owner, owner->LifeToken(), item});
}
template <class T>
void RemoveFrom(Component* owner) {
    std::erase_if(List<T>(), [owner](const Entry<T>& e) { return e.owner == owner || !*e.alive; });
}
/// Live, enabled entries in (order, creation) order. Dead ones (freed with a world
/// that ended without callbacks) are dropped on the way.
template <class T, class Key>
std::vector<T*> Sorted(Key key) {
    auto& list = List<T>();
    std::erase_if(list, [](const Entry<T>& e) { return !*e.alive; });
    std::vector<Entry<T>*> live;
    live.reserve(list.size());
    for (auto& e : list)
        if (e.owner->isActiveAndEnabled()) live.push_back(&e);
    std::sort(live.begin(), live.end(), [&](const Entry<T>* a, const Entry<T>* b) {
        auto ka = key(a->item), kb = key(b->item);
        if (ka != kb) return ka < kb;
        return a->owner->GetInstanceID() < b->owner->GetInstanceID();
    });
    std::vector<T*> out;
    out.reserve(live.size());
    for (auto* e : live) out.push_back(e->item);
    return out;
}
} // namespace

void DrawRegistry::AddWorld(Component* owner, WorldDrawable* d) { Add(owner, d); }
void DrawRegistry::AddScreen(Component* owner, ScreenDrawable* d) { Add(owner, d); }
void DrawRegistry::AddCamera(Camera* c) { Add<Camera>(c, c); }

void DrawRegistry::Remove(Component* owner) {
    RemoveFrom<WorldDrawable>(owner);
    RemoveFrom<ScreenDrawable>(owner);
    RemoveFrom<Camera>(owner);
}

std::vector<WorldDrawable*> DrawRegistry::World() {
    return Sorted<WorldDrawable>([](WorldDrawable* d) { return d->worldSortingOrder(); });
}
std::vector<ScreenDrawable*> DrawRegistry::Screen() {
    return Sorted<ScreenDrawable>([](ScreenDrawable* d) { return d->screenSortingOrder(); });
}
std::vector<Camera*> DrawRegistry::Cameras() {
    return Sorted<Camera>([](Camera* c) { return c->depth(); });
}

} // namespace Kestrune::Engine
