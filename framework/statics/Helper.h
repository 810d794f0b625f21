#pragma once
#include "engine/platform/Http.h"
#include "engine/sequence/Sequence.h"
#include "framework/statics/IParser.h"
#include "framework/util/JsonNode.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Kestrune::Statics {

/// Obtains the static data tables once at start-up and hands each table's text to
/// the parser. Which tables exist, in which version, comes from a versions file:
/// packaged in release builds, from the static-data server in development builds.
/// A table is read from the cache, else from the packaged resources; development
/// builds download what neither holds and keep it in the cache.
///
/// Layout:
///   server    URL + "/versions.json", URL + "/" + name + "/data.json"
///   package   "text/statics/versions", "text/statics/" + name + "_" + version
///   cache     STATIC_PATH + name + "_" + version + ".txt"; the last usable versions
///             reply is copied to the data directory + "/versions.txt"
class Helper {
public:
    using LoadingListener = std::function<void(bool isSuccess)>;

    static constexpr const char* POST_FIX = ".json";
    static constexpr const char* VERSION = "versions";
    static constexpr const char* DATA = "data";
    static constexpr const char* SEP = "/";

    /// The versions set in use: table name -> version. Kept for the process.
    static Util::JsonNode staticVersionSet;
    /// Not used by any operation.
    Util::JsonNode statics;

    /// The server folder of this product: FIREBASE_URL + "/" + CODE.
    static std::string URL();
    /// staticVersionSet serialised, or the empty text when there is none.
    static std::string staticVersions();
    /// The data directory + "/Static/".
    static std::string STATIC_PATH();

    static Helper* singleton();
    /// Makes the loader anew with `parser`. Must precede Load.
    static void Init(std::shared_ptr<IParser> parser);
    /// Loads every table. Development builds run the server sequence on the
    /// bootstrap object and call back later; other builds finish (callback
    /// included) before returning. The callback comes exactly once on every path.
    static void Load(LoadingListener callback);

    /// Tables named by the packaged versions file, from cache or package. False
    /// when the packaged versions file is missing or not a JSON object.
    bool LoadFromResources();
    /// One table version's text from the cache, else from the package. A cache file
    /// that holds no table is kept aside (numbered like the profile's copies) and the
    /// package serves; a cache file that cannot be read gives false.
    bool LoadData(const std::string& fileName, int version, std::string& loadedString);
    /// Writes one table version's text to the cache (replacing it durably).
    void SaveToLocal(const std::string& fileName, int version, const std::string& loadedString);
    /// The development-build sequence. Keeps the loader alive while it runs.
    static Engine::Sequence Co_LoadFromServer(std::shared_ptr<Helper> self, LoadingListener callback);

    /// The rule a table text must meet to be parsed from a download or a cache file:
    /// a JSON array of a header and at least one row, as the tables are read.
    static bool IsTableText(std::string_view text);

    /// A table name may become part of a file name and of a server path, so only
    /// letters, digits, "_" and "-" are allowed (no separators, no "..").
    static bool IsSafeTableName(std::string_view name);

    /// Transfer limits of the versions request and of each table download. The
    /// versions request is also given 15 s of real time before the package serves;
    /// on the fixed clock (headless runs) the loader waits for it in place, so the
    /// run does not depend on how fast the server answers.
    static Engine::HttpOptions VersionsRequestOptions();
    /// Tests: the real-time allowance of the versions request (15 s; 0 restores it).
    static void SetVersionsAllowanceForTests(int milliseconds);
    static Engine::HttpOptions TableRequestOptions();

private:
    /// The parser's call, shielded: a table that throws must not end the loading
    /// run before its callback.
    void Parse(const std::string& name, const std::string& text);
    /// Goes through `set` from cache or package only; false for a non-object.
    bool LoadTables(const Util::JsonNode& set);

    std::shared_ptr<IParser> _parser;
};

} // namespace Kestrune::Statics
