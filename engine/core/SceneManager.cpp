/*
 * Keeps the table of scene builders and the record of which scene is active or asked for. A load
 * request only stores an index; the host later takes it, looks up the builder and sets the active
 * index itself. Reset clears the run state but leaves the registered scenes in place.
 */
#include "engine/core/SceneManager.h"

#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"

namespace Kestrune::Engine {

namespace {
struct Entry {
    std::string name;
    SceneManager::Builder builder;
};
// The registry is set up around hosts (and outlives them); what is loaded and
// what is asked for belong to the host that runs.
struct Registry {
    std::map<int, Entry> scenes;
};
struct RunState {
    // Empty means no load is waiting, which keeps every int usable as an index.
    std::optional<int> pending;
    int active = -1;
};
constinit ContextLocal<Registry, ContextScope::Environment> gRegistry;
constinit ContextLocal<RunState> gRun;
Registry& R() { return gRegistry.Get(); }
RunState& S() { return gRun.Get(); }
} // namespace

void SceneManager::Register(int buildIndex, std::string name, Builder builder) {
    // Registering an index again replaces its earlier name and builder.
    R().scenes[buildIndex] = Entry{std::move(name), std::move(builder)};
}
void SceneManager::ClearRegistry() { R().scenes.clear(); }
bool SceneManager::IsRegistered(int buildIndex) { return R().scenes.count(buildIndex) != 0; }

void SceneManager::LoadScene(int buildIndex) {
    if (!IsRegistered(buildIndex)) {
        Log::Error("[SceneManager.LoadScene] no scene with build index " + std::to_string(buildIndex));
        return;
    }
    // A second request before the host takes the first overwrites it, so the last one wins.
    S().pending = buildIndex;
}

int SceneManager::activeSceneBuildIndex() { return S().active; }
std::string SceneManager::activeSceneName() {
    auto it = R().scenes.find(S().active);
    return it == R().scenes.end() ? std::string() : it->second.name;
}

std::optional<int> SceneManager::TakePendingLoad() {
    auto p = S().pending;
    // Cleared on taking, so one request is handed out once.
    S().pending.reset();
    return p;
}

const SceneManager::Builder* SceneManager::BuilderOf(int buildIndex) {
    auto it = R().scenes.find(buildIndex);
    // Points into the map entry, so it must not be used after ClearRegistry.
    return it == R().scenes.end() ? nullptr : &it->second.builder;
}

void SceneManager::SetActive(int buildIndex) { S().active = buildIndex; }

void SceneManager::Reset() {
    S().pending.reset();
    S().active = -1;
}

} // namespace Kestrune::Engine
