/*
 * Fills the slots of the field with randomly chosen pin groups and switches on a random buff zone
 * in one of them. `buffZones1` and `orderlist` run in parallel: the same position holds a copy and
 * the number of the prefab it came from. BuffZoneOn draws from both, so PinSetting has to fill
 * them first.
 */
#include "game/BuffManager.h"

#include "engine/core/World.h"
#include "engine/platform/Random.h"

namespace Kestrune::Game {

using namespace Engine;

void BuffManager::Awake() { instance = this; }

void BuffManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void BuffManager::Start() {
    curIndex = 0;
    PinSetting();
    BuffZoneOn();
}

void BuffManager::PinSetting() {
    if (hasLayout)
        for (GameObject* group : buffZones1) Engine::Destroy(group);
    buffZones1.clear();
    orderlist.clear();
    hasLayout = true;
    const int count = static_cast<int>(pinGroupPref.size());
    // One build around the copies: they wake up in their slots, so their pins
    // join the physics where they stay instead of being made and then moved.
    World& world = World::Current();
    world.BeginBuild();
    for (int a = 0; a < count; ++a) {
        // Drawn anew for each slot, so one group may appear in several slots.
        int c = Random::Range(0, count);
        GameObject* copy = Instantiate(*pinGroupPref[static_cast<std::size_t>(c)], frontCanvas);
        // A failed copy is skipped in both lists, which keeps their positions matched.
        if (!copy) continue;
        Vector2 pos = pinGroupPos[static_cast<std::size_t>(a)];
        copy->transform.localPosition = Vector3{pos.x, pos.y, 0.f};
        buffZones1.push_back(copy);
        orderlist.push_back(c);
    }
    world.EndBuild();
}

void BuffManager::BuffZoneOn() {
    int a = Random::Range(0, static_cast<int>(buffZones1.size()));
    // The prefab's number sets both the grant and the choice of zone: prefab 0 grants 2 balls and
    // uses children 0 to 1, prefab 3 grants 5 and uses children 0 to 4. The zones must therefore
    // be the first children of each group.
    int n = orderlist[static_cast<std::size_t>(a)] + 2;
    int k = Random::Range(0, n);
    GameObject* zone = buffZones1[static_cast<std::size_t>(a)]->GetChild(k);
    zone->SetActive(true);
    zone->GetComponent<BuffBasic>()->amount = n;
}

void PinManager::PinReset() {
    // Hides only the group just before `index`, so it relies on `index` rising by one between
    // calls.
    if (index != 0) {
        pinGroup[static_cast<std::size_t>(index - 1)]->SetActive(false);
        pinGroup[static_cast<std::size_t>(index)]->SetActive(true);
    } else {
        pinGroup[0]->SetActive(true);
    }
}

} // namespace Kestrune::Game
