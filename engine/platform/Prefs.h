#pragma once
#include <string>

namespace Kestrune::Engine {

/// Small key/value preferences in one file ("prefs.json") in the persistent data
/// directory. Loaded on first use; changes are written atomically by `Save`, which
/// the host also calls (through `SaveWhenDue`) at the end of every frame in which
/// something changed.
///
/// The file is kept like the profile: every save keeps the replaced content as
/// "prefs.json.bak". A file that cannot be read as prefs (damaged, too large, not a
/// regular file) is kept aside as "prefs.json.corrupt" (".corrupt.2", ... when older
/// copies exist) and the backup is loaded instead; when the backup is unusable too it
/// is kept aside the same way and the prefs start empty. Temp files that a killed
/// save left behind are removed on load.
class Prefs {
public:
    /// A missing key, a value that is not an integer and an integer outside the int
    /// range (with one warning line per key) read as `defaultValue`.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    /// Writes when anything changed since the last save; false when the write failed
    /// (the change stays pending and the next Save tries again). A run of failures
    /// logs one error line, when it starts; the save that ends it logs one line too.
    static bool Save();
    /// The frame loop's save: like Save, but after a failure the next attempt waits
    /// `RetrySeconds` of real time, so a full disk is not hit (and logged) every frame.
    static void SaveWhenDue();
    static constexpr double RetrySeconds = 5.0;
    static bool IsDirty();
    /// Forgets what is in memory; the next access reads the file again (a restart).
    static void Reload();
    static std::string FilePath();
    static std::string BackupPath();
};

} // namespace Kestrune::Engine
