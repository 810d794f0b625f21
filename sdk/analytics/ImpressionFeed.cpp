#include "sdk/analytics/ImpressionFeed.h"

#include "engine/platform/HostContext.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace Kestrune::Sdk {

namespace {
struct Entry {
    std::size_t id = 0;
    ImpressionFeed::Listener fn;
};
struct FeedState {
    std::vector<std::shared_ptr<Entry>> listeners;
    std::size_t nextId = 1;
};
// Per environment, with the services that subscribe to it.
constinit Engine::ContextLocal<FeedState, Engine::ContextScope::Environment> gFeed;
FeedState& State() { return gFeed.Get(); }
} // namespace

std::size_t ImpressionFeed::Subscribe(Listener listener) {
    auto entry = std::make_shared<Entry>();
    entry->id = State().nextId++;
    entry->fn = std::move(listener);
    State().listeners.push_back(entry);
    return entry->id;
}

void ImpressionFeed::Unsubscribe(std::size_t id) {
    std::erase_if(State().listeners, [id](const auto& e) { return e->id == id; });
}

void ImpressionFeed::Publish(const ImpressionData& impression) {
    // A snapshot: listeners that come or go during delivery do not upset the walk.
    auto snapshot = State().listeners;
    for (const auto& entry : snapshot) {
        const auto& now = State().listeners;
        if (std::find(now.begin(), now.end(), entry) != now.end() && entry->fn) entry->fn(impression);
    }
}

std::size_t ImpressionFeed::ListenerCount() { return State().listeners.size(); }

} // namespace Kestrune::Sdk
