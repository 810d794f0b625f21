#include "engine/fx/FxSystem.h"

#include "engine/fx/FxComponent.h"
#include "engine/platform/HostContext.h"

#include <algorithm>

namespace Kestrune::Engine {

namespace {
// Per host: the effects are components of its world.
struct TrackedList {
    std::vector<FxComponent*> list;
};
constinit ContextLocal<TrackedList> gTracked;
} // namespace

std::vector<FxComponent*>& FxSystem::Tracked() { return gTracked.Get().list; }

void FxSystem::Track(FxComponent* fx) {
    auto& list = Tracked();
    if (std::find(list.begin(), list.end(), fx) == list.end()) list.push_back(fx);
}

void FxSystem::Untrack(FxComponent* fx) { std::erase(Tracked(), fx); }

std::size_t FxSystem::TrackedCount() { return Tracked().size(); }

void FxSystem::LateFrame(float dt) {
    // A snapshot: an effect that changes what is active (through a renderer's
    // callback, say) must not shift the list under this loop.
    const std::vector<FxComponent*> snapshot = Tracked();
    for (FxComponent* fx : snapshot) {
        const auto& list = Tracked();
        if (std::find(list.begin(), list.end(), fx) == list.end()) continue; // left during this pass
        if (fx->isActiveAndEnabled()) fx->Advance(dt);
    }
}

} // namespace Kestrune::Engine
