/*
 * Loads the build settings from JSON on first use and hands them out by value. The accessors go
 * through singleton(), which returns the cached object or attempts a load, and they fall back to a
 * default-constructed object when it gives null. Cached object, override path and load count sit
 * together in one Cache per environment context, so an override set in one environment does not
 * reach another.
 */
#include "framework/buildtools/BuildSetting.h"

#include "engine/platform/Files.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"
#include "engine/platform/Product.h"
#include "engine/platform/Resources.h"
#include "engine/platform/SettingsCheck.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace Kestrune::BuildTools {

namespace {
struct Cache {
    std::unique_ptr<BuildSetting> instance;
    std::string overridePath;
    int loads = 0;
    bool warned = false; ///< a missing or broken file is reported once, not at every look
};
constinit Engine::ContextLocal<Cache, Engine::ContextScope::Environment> gCache;
Cache& C() { return gCache.Get(); }
const BuildSetting& Empty() {
    static const BuildSetting empty;
    return empty;
}
} // namespace

const BuildSetting* BuildSetting::singleton() {
    auto& c = C();
    if (c.instance) return c.instance.get();
    // Counts attempts, not successes: three accesses to a missing file add 3, three accesses after
    // a good load add nothing.
    ++c.loads;
    const std::string file =
        c.overridePath.empty() ? "Resources/" + Engine::Product::Resource("BuildSetting") + ".json" : c.overridePath;
    std::optional<std::string> text = c.overridePath.empty()
                                          ? Engine::Resources::LoadText(Engine::Product::Resource("BuildSetting"))
                                          : Engine::ReadFile(c.overridePath);
    // With exceptions off, malformed text parses to a discarded value, which is not an object, so
    // it leaves by the same exit as absent text or a top-level array.
    auto j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!j.is_object()) {
        if (!c.warned) text ? Engine::SettingsCheck::NotAnObject(file) : Engine::SettingsCheck::Missing(file);
        c.warned = true;
        return nullptr;
    }
    Engine::SettingsCheck::UnknownKeys(j, {"_dev", "_url", "_code", "_developer"}, file);
    auto s = std::make_unique<BuildSetting>();
    // An absent or mistyped key keeps the member's default and the load still succeeds: {"_dev":
    // 1} is reported, reads as false and is cached.
    if (auto it = j.find("_dev"); it != j.end()) {
        if (it->is_boolean())
            s->_dev = it->get<bool>();
        else
            Engine::SettingsCheck::WrongValue(file, "_dev", "is not true or false");
    }
    auto str = [&](const char* key, std::string& out) {
        if (auto it = j.find(key); it != j.end()) {
            if (it->is_string())
                out = it->get<std::string>();
            else
                Engine::SettingsCheck::WrongValue(file, key, "is not text");
        }
    };
    str("_url", s->_url);
    str("_code", s->_code);
    str("_developer", s->_developer);
    c.instance = std::move(s);
    return c.instance.get();
}

bool BuildSetting::IS_DEV() {
    auto* s = singleton();
    return (s ? *s : Empty())._dev;
}
std::string BuildSetting::FIREBASE_URL() {
    auto* s = singleton();
    return (s ? *s : Empty())._url;
}
std::string BuildSetting::CODE() {
    auto* s = singleton();
    return (s ? *s : Empty())._code;
}
std::string BuildSetting::DEVELOPER() {
    auto* s = singleton();
    return (s ? *s : Empty())._developer;
}

// Nothing is read until the next access. Clearing the warned flag lets a problem in the new file
// be reported; the load count carries on.
void BuildSetting::OverridePath(const std::string& path) {
    C().overridePath = path;
    C().instance.reset();
    C().warned = false;
}
void BuildSetting::ResetCache() {
    C().instance.reset();
    C().warned = false;
}
int BuildSetting::LoadCount() { return C().loads; }

} // namespace Kestrune::BuildTools
