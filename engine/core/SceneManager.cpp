#include "engine/core/SceneManager.h"

#include "engine/platform/Log.h"

namespace Kestrune::Engine {

namespace {
struct Entry {
    std::string name;
    SceneManager::Builder builder;
};
struct State {
    std::map<int, Entry> scenes;
    std::optional<int> pending;
    int active = -1;
};
State& S() {
    static State s;
    return s;
}
} // namespace

void SceneManager::Register(int buildIndex, std::string name, Builder builder) {
    S().scenes[buildIndex] = Entry{std::move(name), std::move(builder)};
}
void SceneManager::ClearRegistry() { S().scenes.clear(); }
bool SceneManager::IsRegistered(int buildIndex) { return S().scenes.count(buildIndex) != 0; }

void SceneManager::LoadScene(int buildIndex) {
    if (!IsRegistered(buildIndex)) {
        Log::Error("[SceneManager.LoadScene] no scene with build index " + std::to_string(buildIndex));
        return;
    }
    S().pending = buildIndex;
}

int SceneManager::activeSceneBuildIndex() { return S().active; }
std::string SceneManager::activeSceneName() {
    auto it = S().scenes.find(S().active);
    return it == S().scenes.end() ? std::string() : it->second.name;
}

std::optional<int> SceneManager::TakePendingLoad() {
    auto p = S().pending;
    S().pending.reset();
    return p;
}

const SceneManager::Builder* SceneManager::BuilderOf(int buildIndex) {
    auto it = S().scenes.find(buildIndex);
    return it == S().scenes.end() ? nullptr : &it->second.builder;
}

void SceneManager::SetActive(int buildIndex) { S().active = buildIndex; }

void SceneManager::Reset() {
    S().pending.reset();
    S().active = -1;
}

} // namespace Kestrune::Engine
