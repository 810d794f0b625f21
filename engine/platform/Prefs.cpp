#include "engine/platform/Prefs.h"

#include "engine/platform/Files.h"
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
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
};

PrefsState& State() {
    static PrefsState state;
    return state;
}

PrefsState& Loaded() {
    auto& s = State();
    if (s.loaded) return s;
    s.loaded = true;
    s.dirty = false;
    s.values = nlohmann::ordered_json::object();
    const std::string path = Prefs::FilePath();
    auto text = ReadFile(path);
    if (!text) return s;
    auto parsed = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (parsed.is_object()) {
        s.values = std::move(parsed);
    } else {
        std::rename(path.c_str(), (path + ".corrupt").c_str());
        Log::Error("[Prefs] " + path + " is not a prefs file; kept aside as prefs.json.corrupt");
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
    if (!WriteFileAtomic(FilePath(), s.values.dump())) return false;
    s.dirty = false;
    return true;
}

bool Prefs::IsDirty() { return State().loaded && State().dirty; }

void Prefs::Reload() {
    State().loaded = false;
    State().dirty = false;
}

} // namespace Kestrune::Engine
