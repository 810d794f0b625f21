#pragma once
#include <string>

namespace Kestrune::Engine {

/// Small key/value preferences in one file ("prefs.json") in the persistent data
/// directory. Loaded on first use; changes are written atomically by `Save`, which
/// the host also calls at the end of every frame in which something changed.
/// A missing key reads as the given default. A file that cannot be read as prefs is
/// kept aside as "prefs.json.corrupt" and the prefs start empty. The values in memory
/// belong to the environment of the current context (see HostContext).
class Prefs {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    /// Writes when anything changed since the last save; false when the write failed
    /// (the change stays pending and the next Save tries again).
    static bool Save();
    static bool IsDirty();
    /// Forgets what is in memory; the next access reads the file again (a restart).
    static void Reload();
    static std::string FilePath();
};

} // namespace Kestrune::Engine
