/*
 * Turns packaged JSON text into the two lists game analytics needs, or into nothing when the text
 * is unusable. LoadPackaged fetches the text and hands it to Parse, which checks the root and has
 * ReadList fill each list. The reason for a failure travels back through a string, and
 * LoadPackaged logs it.
 */
#include "sdk/analytics/GameAnalyticsSettings.h"

#include "engine/platform/Log.h"
#include "engine/platform/Product.h"
#include "engine/platform/Resources.h"
#include "engine/platform/SettingsCheck.h"

#include <nlohmann/json.hpp>

namespace Kestrune::Sdk {

std::string GameAnalyticsSettings::ResourcePath() { return Engine::Product::Resource("GameAnalyticsSettings"); }

namespace {
// Appends entry by entry, so a bad entry leaves the earlier ones in out; Parse then gives up the
// whole object. An empty list is accepted.
bool ReadList(const nlohmann::json& root, const char* key, std::vector<std::string>& out, std::string& error) {
    auto it = root.find(key);
    if (it == root.end() || !it->is_array()) {
        error = std::string("\"") + key + "\" is not a list";
        return false;
    }
    for (const auto& item : *it) {
        if (!item.is_string() || item.get_ref<const std::string&>().empty()) {
            error = std::string("\"") + key + "\" holds an entry that is not a non-empty text";
            return false;
        }
        out.push_back(item.get<std::string>());
    }
    return true;
}
} // namespace

std::optional<GameAnalyticsSettings> GameAnalyticsSettings::Parse(const std::string& json, std::string* error) {
    std::string why;
    // With exceptions off, malformed text yields a discarded value instead of a throw; the test
    // below catches it along with roots such as [] or 5.
    auto root = nlohmann::json::parse(json, nullptr, false);
    GameAnalyticsSettings settings;
    if (root.is_discarded() || !root.is_object()) {
        why = "not a JSON object";
    } else if (ReadList(root, "currencies", settings.currencies, why) &&
               ReadList(root, "itemTypes", settings.itemTypes, why)) {
        // Nothing here feeds into the result: settings with extra keys are still returned.
        Engine::SettingsCheck::UnknownKeys(root, {"currencies", "itemTypes"}, "Resources/" + ResourcePath() + ".json");
        return settings;
    }
    if (error) *error = why;
    return std::nullopt;
}

std::optional<GameAnalyticsSettings> GameAnalyticsSettings::LoadPackaged() {
    const std::string path = ResourcePath();
    auto text = Engine::Resources::LoadText(path);
    if (!text) {
        Engine::SettingsCheck::Missing("Resources/" + path + ".json");
        return std::nullopt;
    }
    std::string why;
    auto settings = Parse(*text, &why);
    if (!settings) Engine::Log::Error(std::string("[GameAnalytics] settings resource ") + path + " is broken: " + why);
    return settings;
}

} // namespace Kestrune::Sdk
