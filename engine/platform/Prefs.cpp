#include "engine/platform/Prefs.h"

#include "engine/platform/Files.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <optional>

namespace Kestrune::Engine {

namespace {

struct PrefsState {
    bool loaded = false;
    bool dirty = false;
    std::string path; ///< the file the values came from and are saved to
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
};

// A cache of a file in the data folder, which belongs to the environment.
constinit ContextLocal<PrefsState, ContextScope::Environment> gPrefs;
PrefsState& State() { return gPrefs.Get(); }

bool SaveTo(PrefsState& s) {
    if (!WriteFileAtomic(s.path, s.values.dump())) return false;
    s.dirty = false;
    return true;
}

PrefsState& Loaded() {
    auto& s = State();
    const std::string path = Prefs::FilePath();
    if (s.loaded && s.path == path) return s;
    // The data folder changed under loaded prefs (a test's fresh folder, another
    // --data-dir): unsaved changes belong to the old file, not to the new one.
    if (s.loaded && s.dirty) SaveTo(s);
    s.loaded = true;
    s.dirty = false;
    s.path = path;
    s.values = nlohmann::ordered_json::object();
    auto text = ReadFile(path);
    if (!text) return s;
    auto parsed = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (parsed.is_object()) {
        s.values = std::move(parsed);
    } else if (std::rename(path.c_str(), (path + ".corrupt").c_str()) == 0) {
        Log::Error("[Prefs] " + path + " is not a prefs file; kept aside as prefs.json.corrupt");
    } else {
        Log::Error("[Prefs] " + path + " is not a prefs file and could not be kept aside; starting empty");
    }
    return s;
}

} // namespace

std::string Prefs::FilePath() { return Paths::PersistentDataPath() + "/prefs.json"; }

int Prefs::GetInt(const std::string& key, int defaultValue) {
    auto& s = Loaded();
    auto it = s.values.find(key);
    if (it == s.values.end() || !it->is_number_integer()) return defaultValue;
    return it->get<int>();
}

void Prefs::SetInt(const std::string& key, int value) {
    auto& s = Loaded();
    s.values[key] = value;
    s.dirty = true;
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
    auto& s = Loaded();
    auto it = s.values.find(key);
    if (it == s.values.end() || !it->is_string()) return defaultValue;
    return it->get<std::string>();
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    auto& s = Loaded();
    s.values[key] = value;
    s.dirty = true;
}

bool Prefs::HasKey(const std::string& key) { return Loaded().values.contains(key); }

void Prefs::DeleteKey(const std::string& key) {
    auto& s = Loaded();
    if (s.values.erase(key) > 0) s.dirty = true;
}

bool Prefs::Save() {
    auto& s = State();
    if (!s.loaded || !s.dirty) return true;
    return SaveTo(s);
}

bool Prefs::IsDirty() { return State().loaded && State().dirty; }

void Prefs::Reload() {
    State().loaded = false;
    State().dirty = false;
}

} // namespace Kestrune::Engine
