#include "engine/platform/Prefs.h"

#include "engine/platform/Files.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <limits>
#include <optional>
#include <set>

namespace Kestrune::Engine {

namespace {

using Clock = std::chrono::steady_clock;

struct PrefsState {
    bool loaded = false;
    bool dirty = false;
    std::string path; ///< the file the values came from and are saved to
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    std::set<std::string> warnedKeys; ///< keys whose out-of-range value was reported
    bool failing = false;             ///< the last save failed
    Clock::time_point nextTry{};
};

// A cache of a file in the data folder, which belongs to the environment.
constinit ContextLocal<PrefsState, ContextScope::Environment> gPrefs;
PrefsState& State() { return gPrefs.Get(); }

bool SaveTo(PrefsState& s) {
    std::string error;
    if (!ReplaceFileKeepingBackupQuiet(s.path, s.path + ".bak", s.values.dump(), error)) {
        if (!s.failing)
            Log::Error("[Prefs] could not save " + s.path + " (" + error +
                       "); retrying every few seconds, further failures are not logged until a save succeeds");
        SaveHealth::ReportFailure("prefs", error);
        s.failing = true;
        s.nextTry = Clock::now() +
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Prefs::RetrySeconds));
        return false;
    }
    if (s.failing) Log::Info("[Prefs] " + s.path + " saved again");
    s.failing = false;
    s.dirty = false;
    return true;
}

const char* WhyUnreadable(ReadStatus status) {
    switch (status) {
    case ReadStatus::NotRegular: return "not a regular file";
    case ReadStatus::TooLarge: return "too large";
    case ReadStatus::Failed: return "unreadable";
    default: return "not a prefs file";
    }
}

/// The prefs object in `path`; none when the file is missing (`present` false) or
/// unusable (`present` true, and it has been kept aside).
std::optional<nlohmann::ordered_json> ReadPrefsFile(const std::string& path, bool& present) {
    ReadStatus status = ReadStatus::Ok;
    auto text = ReadDataFile(path, FileCaps::Prefs, &status);
    present = status != ReadStatus::Missing;
    if (!present) return std::nullopt;
    if (text) {
        auto parsed = nlohmann::ordered_json::parse(*text, nullptr, false);
        if (parsed.is_object()) return parsed;
    }
    const char* why = text ? "not a prefs file" : WhyUnreadable(status);
    if (auto target = KeepAside(path)) {
        Log::Error("[Prefs] " + path + " is " + why + "; kept aside as " +
                   target->substr(target->find_last_of('/') + 1));
    } else {
        Log::Error("[Prefs] " + path + " is " + why + " and could not be kept aside");
    }
    return std::nullopt;
}

PrefsState& Loaded() {
    auto& s = State();
    const std::string path = Prefs::FilePath();
    if (s.loaded && s.path == path) return s;
    // The data folder changed under loaded prefs (a test's fresh folder, another
    // --data-dir): unsaved changes belong to the old file, not to the new one.
    if (s.loaded && s.dirty) SaveTo(s);
    s = PrefsState{};
    s.loaded = true;
    s.path = path;
    RemoveStaleTemps(path);
    bool present = false;
    if (auto values = ReadPrefsFile(path, present)) {
        s.values = std::move(*values);
        return s;
    }
    bool backupPresent = false;
    if (auto values = ReadPrefsFile(path + ".bak", backupPresent)) {
        // A damaged file, or one a kill removed between the two renames of a save.
        if (present) Log::Warning("[Prefs] restored the prefs from prefs.json.bak");
        s.values = std::move(*values);
        s.dirty = true; // the next save puts a good prefs.json back
    }
    return s;
}

} // namespace

std::string Prefs::FilePath() { return Paths::PersistentDataPath() + "/prefs.json"; }
std::string Prefs::BackupPath() { return FilePath() + ".bak"; }

int Prefs::GetInt(const std::string& key, int defaultValue) {
    auto& s = Loaded();
    auto it = s.values.find(key);
    if (it == s.values.end() || !it->is_number_integer()) return defaultValue;
    const bool fits = it->is_number_unsigned()
                          ? it->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                          : it->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                it->get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) {
        if (s.warnedKeys.insert(key).second)
            Log::Warning("[Prefs] " + key + " holds " + it->dump() + ", outside the int range; it reads as " +
                         std::to_string(defaultValue));
        return defaultValue;
    }
    return static_cast<int>(it->get<std::int64_t>());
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

void Prefs::SaveWhenDue() {
    auto& s = State();
    if (!s.loaded || !s.dirty) return;
    if (s.failing && Clock::now() < s.nextTry) return;
    SaveTo(s);
}

bool Prefs::IsDirty() { return State().loaded && State().dirty; }

void Prefs::Reload() {
    State().loaded = false;
    State().dirty = false;
}

} // namespace Kestrune::Engine
