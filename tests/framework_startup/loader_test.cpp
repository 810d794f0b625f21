/*
 * Checks how the static tables are chosen, fetched, cached and handed to the parser. LoaderTest
 * covers release builds, where Load finishes before it returns, and ServerLoaderTest covers
 * development builds, where frames must run until the callback. A test lays out package, cache and
 * server routes, calls Init and then Load, and compares the parser's record, the callback results
 * and the files left on disk. Parser record, version set and allowance are static, so tests that
 * load repeatedly reset what they compare.
 */
#include "framework_startup/StartupFixture.h"

#include "framework/core/App.h"

#include <chrono>
#include <filesystem>
#include <functional>

namespace Kestrune {
namespace {

using Engine::LogType;
using Statics::Helper;
using Testing::RecordingParser;

/// A table text as the tables are written: a header, then rows.
std::string Table(const std::string& tag) { return R"([{"key": ""}, {"key": ")" + tag + R"("}])"; }

class LoaderTest : public Testing::StartupTest {
protected:
    int callbacks = 0;
    std::vector<bool> results;

    // Results are appended, so a second load in one test adds to the first unless the test clears
    // them. The listener captures the fixture and must not be called after it is gone.
    Helper::LoadingListener Counting() {
        return [this](bool ok) {
            ++callbacks;
            results.push_back(ok);
        };
    }
    void InitAndLoad() {
        // Init must come before Load, since it supplies the parser the tables go to. Each call
        // brings a fresh parser, and the record carries on because it is static.
        Helper::Init(std::make_shared<RecordingParser>());
        Helper::Load(Counting());
    }
};

// --- release builds: everything happens inside Load ---------------------------

TEST_F(LoaderTest, ReleaseWithoutPackagedVersionsCallsBackFalseAtOnce) {
    InitAndLoad();
    // No host exists and no frame has run, so a count of 1 proves the callback came from inside
    // Load.
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_TRUE(RecordingParser::calls().empty());
    EXPECT_TRUE(Helper::staticVersionSet->IsAbsent());
}

TEST_F(LoaderTest, ReleaseReadsVersionsThenEachTableFromCacheOrPackage) {
    // Covers the version forms: "3" and 3 both lead to a _3 file, while "x3" reads as 0 and leads
    // to Bad_0. Bad_3 and evil_1 are packaged below as decoys, so picking the digit out of "x3" or
    // cutting "../" off a name would show up in the keys.
    Package("text/statics/versions",
            R"({"Cached": 2, "Str": "3", "Num": 3, "Bad": "x3", "Missing": 1, "../evil": 1, "a/b": 1})");
    Package("text/statics/Cached_2", "[pkg-cached]");
    Cache("Cached", 2, Table("from-cache"));
    Package("text/statics/Str_3", "[str3]");
    Package("text/statics/Num_3", "[num3]");
    Package("text/statics/Bad_3", "[wrong]");
    Package("text/statics/Bad_0", "[bad0]");
    Package("text/statics/evil_1", "[never]");
    InitAndLoad();

    EXPECT_EQ(results, std::vector<bool>{true});
    // The order is that of the versions file, and the comparison also proves that Missing and the
    // two names with slashes reached no parser.
    EXPECT_EQ(RecordingParser::Keys(), (std::vector<std::string>{"Cached", "Str", "Num", "Bad"}));
    EXPECT_EQ(RecordingParser::TextOf("Cached"), Table("from-cache")) << "the cache wins over the package";
    EXPECT_EQ(RecordingParser::TextOf("Str"), "[str3]");
    EXPECT_EQ(RecordingParser::TextOf("Num"), "[num3]");
    EXPECT_EQ(RecordingParser::TextOf("Bad"), "[bad0]") << "a version that is not a number reads 0";
    EXPECT_TRUE(Logged(LogType::Error, "../evil"));
    EXPECT_TRUE(Logged(LogType::Error, "a/b"));
    EXPECT_FALSE(Logged(LogType::Error, "Missing")) << "a table found nowhere is skipped silently";
    EXPECT_EQ(Helper::staticVersionSet["Num"].AsInt(), 3);
}

TEST_F(LoaderTest, ReleaseKeepsGoingPastATableThatThrowsAndABrokenVersionsFile) {
    Package("text/statics/versions", R"({"Throws": 1, "Fine": 1})");
    Package("text/statics/Throws_1", "[t]");
    Package("text/statics/Fine_1", "[f]");
    RecordingParser::throwOn() = "Throws";
    InitAndLoad();
    EXPECT_EQ(results, std::vector<bool>{true});
    // Throws is listed because the recorder stores the call before it throws; Fine after it shows
    // the loop went on. The callback still reports true.
    EXPECT_EQ(RecordingParser::Keys(), (std::vector<std::string>{"Throws", "Fine"}));
    EXPECT_TRUE(Logged(LogType::Exception, "broken table"));

    Package("text/statics/versions", "not json");
    RecordingParser::calls().clear();
    InitAndLoad();
    // The first entry is left from the load above; the unreadable versions file adds the false.
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_TRUE(RecordingParser::calls().empty());
}

TEST_F(LoaderTest, SaveToLocalCreatesTheCacheAndReplacesTheFile) {
    Helper::Init(std::make_shared<RecordingParser>());
    // No cache folder exists yet at this point, so the first save has to create it. The second
    // save uses the same version and must replace the text rather than append or keep the old one.
    Helper::singleton()->SaveToLocal("RemoteConfig", 4, Table("one"));
    Helper::singleton()->SaveToLocal("RemoteConfig", 4, Table("two"));
    std::string text;
    ASSERT_TRUE(Helper::singleton()->LoadData("RemoteConfig", 4, text));
    EXPECT_EQ(text, Table("two"));
    // Reads the file directly, so the text is checked on disk and not just through LoadData.
    EXPECT_EQ(Engine::ReadFile(CacheFile("RemoteConfig", 4)).value_or(""), Table("two"));
}

// --- development builds: versions from the server -----------------------------

class ServerLoaderTest : public LoaderTest {
protected:
    void SetUp() override {
        // The base must run first: it creates the folder the build settings go to and writes
        // release settings, which the next line replaces with development ones.
        LoaderTest::SetUp();
        SetBuild(true, server.base());
        MakeHost();
        Engine::CreateGameObject("App")->AddComponent<Core::App>();
    }
    /// One start: init, load, frames until the callback (bounded).
    void Start() {
        server.ClearRequests();
        RecordingParser::calls().clear();
        callbacks = 0;
        results.clear();
        InitAndLoad();
        // The frame count is ignored here; if the limit is reached, results stays empty and the
        // test's own check fails.
        RunUntil([this] { return callbacks > 0; }, 3000);
        for (int i = 0; i < 5; ++i) host->RunFrame(); // a second callback would show here
    }
    // Destroyed after TearDown has run, so open requests are aborted while the server still
    // exists.
    Testing::LoopbackServer server;
};

TEST_F(ServerLoaderTest, DownloadsOnlyNewVersionsAndCachesThem) {
    Package("text/statics/Packaged_1", "[packaged]");
    server.Set("/kestrune/versions.json", 200, R"({"Packaged": 1, "Fresh": 2})");
    server.Set("/kestrune/Fresh/data.json", 200, Table("fresh-v2"));

    Start();
    EXPECT_EQ(results, std::vector<bool>{true});
    // Packaged 1 exists in the package and is not requested; Fresh 2 is in neither package nor
    // cache, so it is. The versions file has to come first because it names the tables.
    EXPECT_EQ(server.Paths(), (std::vector<std::string>{"/kestrune/versions.json", "/kestrune/Fresh/data.json"}));
    EXPECT_EQ(RecordingParser::TextOf("Packaged"), "[packaged]");
    EXPECT_EQ(RecordingParser::TextOf("Fresh"), Table("fresh-v2"));
    EXPECT_EQ(Engine::ReadFile(CacheFile("Fresh", 2)).value_or(""), Table("fresh-v2"));
    // The reply is stored exactly as received, spacing included.
    EXPECT_EQ(Engine::ReadFile(dataDir.string() + "/versions.txt").value_or(""), R"({"Packaged": 1, "Fresh": 2})");
    EXPECT_TRUE(Logged(LogType::Log, "path " + dataDir.string() + "/versions.txt"));

    // Next start: the cache serves it, only the versions file is asked for.
    Start();
    // Start cleared the request list, so this holds just the second start. Fresh_2.txt now answers
    // for version 2.
    EXPECT_EQ(server.Paths(), std::vector<std::string>{"/kestrune/versions.json"});
    EXPECT_EQ(RecordingParser::TextOf("Fresh"), Table("fresh-v2"));

    // The version rises: downloaded once more under the new name, old file kept.
    server.Set("/kestrune/versions.json", 200, R"({"Packaged": 1, "Fresh": 3})");
    server.Set("/kestrune/Fresh/data.json", 200, Table("fresh-v3"));
    Start();
    // Version 3 looks for Fresh_3.txt, which does not exist, so the cached Fresh_2.txt is no match
    // and one download follows.
    EXPECT_EQ(server.CountFor("/kestrune/Fresh/data.json"), 1);
    EXPECT_EQ(RecordingParser::TextOf("Fresh"), Table("fresh-v3"));
    EXPECT_EQ(Engine::ReadFile(CacheFile("Fresh", 3)).value_or(""), Table("fresh-v3"));
    EXPECT_EQ(Engine::ReadFile(CacheFile("Fresh", 2)).value_or(""), Table("fresh-v2"));
}

TEST_F(ServerLoaderTest, FailedOrUnsafeTablesAreNeitherParsedNorCached) {
    // Three ways to fail next to one good table: Down by its status, Junk by its body and ../up by
    // its name, which is rejected before any request is made.
    server.Set("/kestrune/versions.json", 200, R"({"Down": 1, "Junk": 1, "../up": 1, "Good": 1})");
    server.Set("/kestrune/Down/data.json", 500, "[server error page]");
    server.Set("/kestrune/Junk/data.json", 200, "<html>proxy</html>");
    server.Set("/kestrune/Good/data.json", 200, Table("good"));
    Start();
    // A failing table does not turn the result false; the callback reports on the load as a whole.
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(server.Paths(), (std::vector<std::string>{"/kestrune/versions.json", "/kestrune/Down/data.json",
                                                        "/kestrune/Junk/data.json", "/kestrune/Good/data.json"}));
    EXPECT_EQ(RecordingParser::Keys(), std::vector<std::string>{"Good"});
    EXPECT_FALSE(Engine::FileExists(CacheFile("Down", 1)));
    EXPECT_FALSE(Engine::FileExists(CacheFile("Junk", 1)));
    EXPECT_TRUE(Engine::FileExists(CacheFile("Good", 1)));
    EXPECT_TRUE(Logged(LogType::Error, "Down"));
    EXPECT_TRUE(Logged(LogType::Error, "Junk"));
    EXPECT_TRUE(Logged(LogType::Error, "../up"));
}

// Whatever is wrong with the versions reply, the package names the tables and the
// callback comes once.
TEST_F(LoaderTest, UnusableVersionsReplyFallsBackToThePackage) {
    SetBuild(true); // re-pointed per case below
    Package("text/statics/versions", R"({"Local": 1})");
    Package("text/statics/Local_1", "[local]");

    Testing::LoopbackServer server;
    server.Set("/kestrune/Local/data.json", 200, "[never asked]");
    // Accepts the role of a server that does not answer, so that case ends by the allowance
    // running out.
    Testing::RawServer silent(Testing::RawServer::Mode::Silent);
    struct Case {
        const char* what;
        std::string base;
        int status;
        std::string body;
    };
    // Status 0 marks the cases whose base is not the loopback server, so no route is set for them.
    // The other three share one server and differ in the reply to versions.json.
    std::vector<Case> cases = {
        {"down", "http://127.0.0.1:" + std::to_string(Testing::ClosedPort()), 0, ""},
        {"slower than the allowance", silent.base(), 0, ""},
        {"500", server.base(), 500, R"({"error": "boom"})"},
        {"garbage", server.base(), 200, "<html>"},
        {"not an object", server.base(), 200, "[1, 2]"},
    };
    // The silent server is given a short real-time allowance, not 15 s.
    Helper::SetVersionsAllowanceForTests(300);
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.status) server.Set("/kestrune/versions.json", c.status, c.body);
        // Written before the load starts, so each round asks its own address.
        SetBuild(true, c.base);
        // Without this, the versions of the previous round could stand in for the fallback being
        // tested.
        Helper::staticVersionSet = {};
        RecordingParser::calls().clear();
        callbacks = 0;
        results.clear();
        server.ClearRequests();
        MakeHost();
        Engine::CreateGameObject("App")->AddComponent<Core::App>();
        InitAndLoad();
        int frames = RunUntil([this] { return callbacks > 0; }, 2000);
        for (int i = 0; i < 5; ++i) host->RunFrame();
        EXPECT_EQ(callbacks, 1);
        EXPECT_EQ(results, std::vector<bool>{true});
        EXPECT_EQ(RecordingParser::Keys(), std::vector<std::string>{"Local"});
        // The server offers a table for Local, yet once the package has named version 1 the
        // packaged Local_1 serves it.
        EXPECT_EQ(server.CountFor("/kestrune/Local/data.json"), 0);
        // An unusable reply must not be saved as the versions file.
        EXPECT_FALSE(Engine::FileExists(dataDir.string() + "/versions.txt"));
        // On the fixed clock the wait is done in place, in real time: the callback
        // comes within the first frames whatever the server does.
        EXPECT_LE(frames, 3);
    }
    // The allowance is static, so 300 would otherwise carry over into later tests.
    Helper::SetVersionsAllowanceForTests(0);
}

// The versions reply is waited for in real time, and on the fixed clock in place:
// a slow server that answers within the allowance gives the same run, frame for
// frame, as a fast one.
TEST_F(ServerLoaderTest, AHeadlessRunWaitsForASlowServerAndLoadsTheSameFrame) {
    Package("text/statics/Packaged_1", "[packaged]");
    std::vector<int> frames;
    for (int delayMs : {0, 200}) {
        SCOPED_TRACE(delayMs);
        // The first round leaves Fresh_2.txt behind; with it in place the second round would not
        // download and the frame counts would compare different work.
        std::filesystem::remove_all(dataDir / "Static");
        // Both the versions reply and the table are delayed, so the two waits are covered by the
        // same comparison.
        server.Set("/kestrune/versions.json", Testing::Route{200, R"({"Packaged": 1, "Fresh": 2})", "application/json",
                                                             std::chrono::milliseconds(delayMs)});
        server.Set("/kestrune/Fresh/data.json",
                   Testing::Route{200, Table("fresh"), "application/json", std::chrono::milliseconds(delayMs)});
        server.ClearRequests();
        RecordingParser::calls().clear();
        callbacks = 0;
        results.clear();
        InitAndLoad();
        frames.push_back(RunUntil([this] { return callbacks > 0; }, 3000));
        EXPECT_EQ(results, std::vector<bool>{true});
        EXPECT_EQ(RecordingParser::Keys(), (std::vector<std::string>{"Packaged", "Fresh"}));
        EXPECT_EQ(RecordingParser::TextOf("Fresh"), Table("fresh")) << "the server's table, not the package";
    }
    // The 200 ms round must take exactly as many frames as the undelayed one; a wait that let
    // frames pass would make it larger.
    EXPECT_EQ(frames[0], frames[1]);
}

// Text that is not a table, downloaded or cached, never hides the table for good.
TEST_F(ServerLoaderTest, TextThatIsNoTableIsNotCachedAndACachedOneIsKeptAside) {
    // Each body is valid JSON but no table: an object, null, an empty array, and a header with no
    // row after it. Table() gives the smallest accepted shape used here, a header and one row.
    for (const char* body : {R"({"a": 1})", "null", "[]", R"([{"key": ""}])"}) {
        SCOPED_TRACE(body);
        // Removes the good table cached by the previous round, which has the same name and
        // version.
        std::filesystem::remove_all(dataDir / "Static");
        server.Set("/kestrune/versions.json", 200, R"({"Odd": 1})");
        server.Set("/kestrune/Odd/data.json", 200, body);
        Start();
        EXPECT_TRUE(RecordingParser::calls().empty());
        EXPECT_FALSE(Engine::PathExists(CacheFile("Odd", 1)));
        EXPECT_TRUE(Logged(LogType::Error, "Odd"));
        // The server now serves a good table: the next start downloads it.
        server.Set("/kestrune/Odd/data.json", 200, Table("odd"));
        Start();
        // The version is still 1, so this download happens only because the bad text was not
        // cached. Had it been stored, the file for version 1 would have been found first.
        EXPECT_EQ(server.CountFor("/kestrune/Odd/data.json"), 1);
        EXPECT_EQ(RecordingParser::TextOf("Odd"), Table("odd"));
    }
}

TEST_F(LoaderTest, ACachedFileThatIsNoTableIsKeptAsideAndThePackageServes) {
    Package("text/statics/versions", R"({"Cfg": 1})");
    Package("text/statics/Cfg_1", Table("packaged"));
    struct Case {
        const char* what;
        // Receives the cache path for Cfg 1 and puts something unusable there, which need not be a
        // regular file.
        std::function<void(const std::string& path)> make;
    };
    const std::vector<Case> cases = {
        {"an object", [](const std::string& p) { Engine::WriteFileAtomic(p, R"({"a": 1})"); }},
        {"null", [](const std::string& p) { Engine::WriteFileAtomic(p, "null"); }},
        {"a folder", [](const std::string& p) { std::filesystem::create_directories(p); }},
        {"a link to a table outside",
         [this](const std::string& p) {
             // The target holds a valid table, so refusing it has to come from the path being a
             // link and not from the text.
             Engine::WriteFileAtomic((root / "outside-table.txt").string(), Table("outside"));
             std::filesystem::create_symlink((root / "outside-table.txt").string(), p);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Also clears the .corrupt entry of the previous round, so the check below cannot pass on
        // an old one.
        std::filesystem::remove_all(dataDir / "Static");
        // Recreated because the cases write straight to the path and do not make the parent
        // folder.
        std::filesystem::create_directories(dataDir / "Static");
        c.make(CacheFile("Cfg", 1));
        RecordingParser::calls().clear();
        InitAndLoad();
        EXPECT_EQ(RecordingParser::TextOf("Cfg"), Table("packaged"));
        // The entry is renamed, not deleted, which keeps its content and frees the normal name for
        // a later good copy. This holds for the folder and the link as well as for files.
        EXPECT_TRUE(Engine::PathExists(CacheFile("Cfg", 1) + ".corrupt"));
        EXPECT_FALSE(Engine::PathExists(CacheFile("Cfg", 1)));
    }
    std::filesystem::remove((root / "outside-table.txt").string());
}

} // namespace
} // namespace Kestrune
