// The shuffles and the scene searches of ExtensionMethod.
#include "framework/util/ExtensionMethod.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"

#include <algorithm>
#include <utility>

namespace Kestrune::Util::ExtensionMethod {

namespace {

// Each exchange crosses the middle, so an item changes halves whenever it moves. With 5 items h is
// 2: j is 0 or 1, h + r is 2 or 3, and index 4 is out of reach. The upper bound of the draw has to
// stay exclusive, or h + r could equal n for an even count.
template <class T>
void HalfSwap(std::span<T> list) {
    const int n = static_cast<int>(list.size());
    if (n < 2) return;
    const int h = n / 2;
    for (int pass = 0; pass < 5; ++pass) {
        for (int j = 0; j < h; ++j) {
            const int r = Engine::Random::Range(0, h);
            std::swap(list[static_cast<std::size_t>(j)], list[static_cast<std::size_t>(h + r)]);
        }
    }
}

// `part` must not be empty: an empty part is found at `from` itself, `from` would not advance and
// the loop would not end. It makes one pass from left to right and does not look again at joined
// pieces, so removing "ab" from "aabb" leaves "ab".
std::string RemoveAll(const std::string& text, std::string_view part) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, from)) {
        out.append(text, from, at - from);
        from = at + part.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

// A node that does not match still has its children searched. A name equal to `name` leaves the
// empty text, which is added like any other, once. The linear search for duplicates keeps the
// names in the order they were found.
void CollectNames(std::vector<std::string>& list, Engine::GameObject* node, std::string_view name, bool isActiveOnly) {
    if (isActiveOnly && !node->activeSelf()) return;
    if (node->name.find(name) != std::string::npos) {
        std::string rest = RemoveAll(node->name, name);
        if (std::find(list.begin(), list.end(), rest) == list.end()) list.push_back(std::move(rest));
    }
    for (Engine::GameObject* child : node->children()) CollectNames(list, child, name, isActiveOnly);
}

// Here the whole name must match, and nodes with equal names are all listed. The list holds plain
// pointers to the nodes' transforms and owns none of them.
void CollectNodes(std::vector<Engine::Transform*>& list, Engine::GameObject* node, std::string_view name,
                  bool isActiveOnly) {
    if (isActiveOnly && !node->activeSelf()) return;
    if (node->name == name) list.push_back(&node->transform);
    for (Engine::GameObject* child : node->children()) CollectNodes(list, child, name, isActiveOnly);
}

// The node is tested before its children, and a null from one child's subtree just moves the
// search on to the next child. The first hit ends the whole recursion.
Engine::Transform* FindFirst(Engine::GameObject* node, std::string_view name) {
    if (node->name == name) return &node->transform;
    for (Engine::GameObject* child : node->children())
        if (Engine::Transform* found = FindFirst(child, name)) return found;
    return nullptr;
}

} // namespace

void ShuffleStringList(std::span<std::string> list) { HalfSwap(list); }
void ShuffleIntList(std::span<int> list) { HalfSwap(list); }

void ShuffleIntArray(std::span<int> list) {
    const int n = static_cast<int>(list.size());
    if (n >= 4) {
        HalfSwap(list);
    } else if (n >= 2) {
        // With 3 items the range is [1, 2), so r is 1 and the first two items change places on
        // every call.
        const int r = Engine::Random::Range(1, n - 1);
        std::swap(list[0], list[static_cast<std::size_t>(r)]);
    }
}

Engine::Transform* GetChildWith(Engine::GameObject* gobj, std::string_view name) {
    return gobj ? ShearchChildWith(&gobj->transform, name) : nullptr;
}

// Starts at the node that owns the transform, so the result can be `gT` itself. GetChildWith comes
// through here too.
Engine::Transform* ShearchChildWith(Engine::Transform* gT, std::string_view name) {
    return gT ? FindFirst(gT->gameObject(), name) : nullptr;
}

std::vector<std::string> GetChildNames(Engine::GameObject* gobj, std::string_view name, bool isActiveOnly) {
    std::vector<std::string> list;
    if (gobj) ShearchChildNamesWith(list, &gobj->transform, name, isActiveOnly);
    return list;
}

void ShearchChildNamesWith(std::vector<std::string>& list, Engine::Transform* gT, std::string_view name,
                           bool isActiveOnly) {
    // This check is what keeps an empty part away from RemoveAll, so it has to come before
    // CollectNames. GetChildNames relies on it as well and then returns an empty list.
    if (name.empty()) {
        Engine::Log::Error("[ExtensionMethod.ShearchChildNamesWith] 검색할 이름이 비어 있습니다.");
        return;
    }
    // The list is not cleared first. Calls for several roots can share one list, and names stay
    // unique across them.
    if (gT) CollectNames(list, gT->gameObject(), name, isActiveOnly);
}

std::vector<Engine::Transform*> GetChildsWithName(Engine::GameObject* gobj, std::string_view name, bool isActiveOnly) {
    std::vector<Engine::Transform*> list;
    if (gobj) ShearchChildsWithName(list, &gobj->transform, name, isActiveOnly);
    return list;
}

void ShearchChildsWithName(std::vector<Engine::Transform*>& list, Engine::Transform* gT, std::string_view name,
                           bool isActiveOnly) {
    // No check for an empty name is needed, since nothing is cut out of the names; an empty `name`
    // just matches nodes whose name is empty. Repeated calls on one list can add the same node
    // again.
    if (gT) CollectNodes(list, gT->gameObject(), name, isActiveOnly);
}

} // namespace Kestrune::Util::ExtensionMethod
