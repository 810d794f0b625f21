/*
 * Turns a JSON text into the build settings and serves them through four static getters. Each
 * getter asks singleton(), which returns the cached object or reads and parses the text, and uses
 * the defaults of Empty() when that gives null. The cache and the override path belong to the
 * current environment, and OverridePath or ResetCache makes the next access read again.
 */
#include "framework/buildtools/BuildSetting.h"

#include "engine/platform/Files.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"
#include "engine/platform/Product.h"
#include "engine/platform/Resources.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace Kestrune::BuildTools {

namespace {
struct Cache {
    std::unique_ptr<BuildSetting> instance;
    std::string overridePath;
    int loads = 0;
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
    // Counted before the read, so each access adds one while loading keeps failing; a cached
    // access has already returned above.
    ++c.loads;
    std::optional<std::string> text = c.overridePath.empty()
                                          ? Engine::Resources::LoadText(Engine::Product::Resource("BuildSetting"))
                                          : Engine::ReadFile(c.overridePath);
    if (!text) return nullptr;
    // With exceptions off, malformed text gives a discarded value, which is not an object, so the
    // check below catches it too.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object()) {
        Engine::Log::Error("[BuildSetting] the build settings asset is not a JSON object");
        return nullptr;
    }
    auto s = std::make_unique<BuildSetting>();
    if (auto it = j.find("_dev"); it != j.end() && it->is_boolean()) s->_dev = it->get<bool>();
    // A missing key or a value of another type keeps the default: "_code": 7 leaves the string
    // empty.
    auto str = [&](const char* key, std::string& out) {
        if (auto it = j.find(key); it != j.end() && it->is_string()) out = it->get<std::string>();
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

void BuildSetting::OverridePath(const std::string& path) {
    C().overridePath = path;
    C().instance.reset();
}
void BuildSetting::ResetCache() { C().instance.reset(); }
int BuildSetting::LoadCount() { return C().loads; }

} // namespace Kestrune::BuildTools
