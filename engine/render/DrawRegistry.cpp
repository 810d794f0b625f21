#include "engine/render/DrawRegistry.h"

#include "engine/core/Component.h"
#include "engine/platform/HostContext.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <unordered_map>

namespace Kestrune::Engine {

namespace {
template <class T>
struct Entry {
    Component* owner;
    std::shared_ptr<bool> alive;
    T* item;
};
// Entries in no particular order (drawing sorts them) with an index by owner, so
// adding and removing cost O(1) however many sprites a scene holds.
template <class T>
struct Registry {
    std::vector<Entry<T>> list;
    std::unordered_map<const Component*, std::size_t> index;

    void EraseAt(std::size_t i) {
        index.erase(list[i].owner);
        if (i + 1 != list.size()) {
            list[i] = std::move(list.back());
            index[list[i].owner] = i;
        }
        list.pop_back();
    }
    void DropDead() {
        for (std::size_t i = 0; i < list.size();)
            if (!*list[i].alive)
                EraseAt(i);
            else
                ++i;
    }
};
template <class T>
Registry<T>& Reg() {
    // Per host: what is drawn are the components of its world.
    static constinit ContextLocal<Registry<T>> registry;
    return registry.Get();
}
template <class T>
void Add(Component* owner, T* item) {
    auto& r = Reg<T>();
    if (auto it = r.index.find(owner); it != r.index.end()) {
        if (*r.list[it->second].alive) return;
        r.EraseAt(it->second); // a dead owner whose address came back
    }
    r.index[owner] = r.list.size();
    r.list.push_back({owner, owner->LifeToken(), item});
}
template <class T>
void RemoveFrom(Component* owner) {
    auto& r = Reg<T>();
    if (auto it = r.index.find(owner); it != r.index.end()) r.EraseAt(it->second);
}
/// Live, enabled entries in (order, creation) order. Dead ones (freed with a world
/// that ended without callbacks) are dropped on the way.
template <class T, class Key>
std::vector<T*> Sorted(Key key) {
    auto& r = Reg<T>();
    r.DropDead();
    auto& list = r.list;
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
