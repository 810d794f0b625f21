#pragma once
#include "engine/core/Math.h"
#include "engine/core/Prefab.h"
#include "engine/platform/HostContext.h"

#include <vector>

namespace Kestrune::Game {

/// Lays the field out from random pin groups, one per slot, and keeps exactly one
/// buff zone switched on.
class BuffManager : public Engine::Behaviour {
public:
    static inline Engine::ContextValue<BuffManager*> instance; ///< per host (see Engine::HostContext)

    std::vector<Engine::GameObject*> buffZones1;
    bool hasLayout = false; ///< buffZones1 holds a list (it is "empty" before the first layout)
    std::vector<Engine::GameObject*> buffGroups;
    int curIndex = 0;
    std::vector<Engine::Vector2> pinGroupPos;
    std::vector<const Engine::Prefab*> pinGroupPref;
    std::vector<int> orderlist;
    Engine::GameObject* frontCanvas = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void PinSetting();
    void BuffZoneOn();
};

/// One buff zone: how many balls it grants, and the guard against two balls
/// taking it in the same frame.
class BuffBasic : public Engine::Behaviour {
public:
    int amount = 0;
    bool isTouch = false;

    void Start() override { isTouch = false; }
    void Update() override { TouchCheck(); }

private:
    void TouchCheck() {
        if (isTouch) isTouch = false;
    }
};

/// A fixed list of pin groups; shows the one at `index`. Nothing in the game calls
/// PinReset; a scene may.
class PinManager : public Engine::Behaviour {
public:
    static inline Engine::ContextValue<PinManager*> instance; ///< per host (see Engine::HostContext)
    std::vector<Engine::GameObject*> pinGroup;
    int index = 0;

    void Awake() override { instance = this; }
    void Start() override { index = 0; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void PinReset();
};

} // namespace Kestrune::Game
