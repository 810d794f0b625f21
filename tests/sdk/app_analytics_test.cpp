/*
 * Drives the app analytics service against real files in a temporary data folder and reads back
 * what reached the disk. Events go through LogEvent, where name and parameter limits apply, wait
 * in a buffer, and land as JSON lines in analytics/app.jsonl on Flush, past a byte limit, or when
 * the service is destroyed. CrashLog takes a separate path into crash.log, without waiting for a
 * flush. Tests that need the final writes close the service in an inner block before reading.
 * Limits, rotation, blocked paths, a capped file size, fatal signals and threads are each provoked
 * for real, and the captured log shows how loudly the service complained.
 */
#include "SdkTestSupport.h"

#include "engine/loop/Host.h"
#include "sdk/analytics/LocalAppAnalytics.h"
#include "support/Files.h"

#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <future>
#include <thread>

using namespace Kestrune;
using namespace Kestrune::Sdk;
using Reason = LocalAppAnalytics::Reason;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// GoogleTest builds a new fixture for each test, so files and captured log lines do not carry over
// from one test to the next. A service created in a test body is destroyed before these members,
// so its last writes still find the folder.
class AppAnalyticsTest : public testing::Test {
protected:
    Sdk::Testing::TempDataDir dir;
    Sdk::Testing::LogCapture log;
    // Rotation appends to this path: the previous file is the same name with ".1" after it.
    std::string eventsFile() const { return dir.path() + "/analytics/app.jsonl"; }
};

// Order and duplicates are kept, so a call that refuses five parameters must show five reasons,
// not one.
std::vector<Reason> ReasonsOf(const std::vector<LocalAppAnalytics::Rejection>& rejections) {
    std::vector<Reason> out;
    for (const auto& r : rejections) out.push_back(r.reason);
    return out;
}

// The line must have a "params" key, even when the event has no parameters: a lookup on const JSON
// cannot add a missing one.
std::vector<std::string> ParamNames(const nlohmann::json& line) {
    std::vector<std::string> out;
    for (const auto& p : line["params"]) out.push_back(p["name"]);
    return out;
}

// One LogEvent call and its expected outcome. When logged is false the event must leave no line in
// the file, and keptParams is then not looked at. reasons lists the rejections in the order they
// are raised; a logged event can have some too, when only parameters were refused.
struct EventCase {
    const char* label;
    std::string event;
    std::vector<Parameter> params;
    bool logged;
    std::vector<std::string> keptParams;
    std::vector<Reason> reasons;
};

// Names run from p0 to p(n-1) and each value equals its index, so Many(27) and Many(25) agree on
// their first 25 entries.
std::vector<Parameter> Many(int n) {
    std::vector<Parameter> out;
    for (int i = 0; i < n; ++i) out.push_back(Parameter::Integer("p" + std::to_string(i), i));
    return out;
}

// Mirrors the naming in Many: ManyNames(25) is what must survive of Many(27), p0 to p24.
std::vector<std::string> ManyNames(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("p" + std::to_string(i));
    return out;
}

// Repeats a whole string, which the std::string fill constructor cannot do for a character of more
// than one byte. Repeat of a two-byte character 100 times gives 200 bytes but 100 characters.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

} // namespace

// The service's documented limits, each as the real service treats a breach.
TEST_F(AppAnalyticsTest, EventsBreakingTheLimitsAreDroppedOrTrimmedWithAWarning) {
    // Row order matters for the three e9 rows, which build on each other; the other rows use event
    // names of their own. Two rows pin how limits are counted: 100 two-byte characters pass
    // although they take 200 bytes, so text is measured in characters, and 27 parameters in one
    // call give a single TooManyParameters for the two that are cut.
    const std::vector<EventCase> cases = {
        {"plain", "level_end", {Parameter::Integer("level_name", 3)}, true, {"level_name"}, {}},
        {"40-character name", std::string(40, 'a'), {}, true, {}, {}},
        {"41-character name", std::string(41, 'a'), {}, false, {}, {Reason::BadEventName}},
        {"empty name", "", {}, false, {}, {Reason::BadEventName}},
        {"starts with a digit", "1level", {}, false, {}, {Reason::BadEventName}},
        {"starts with _", "_level", {}, false, {}, {Reason::BadEventName}},
        {"hyphen", "level-end", {}, false, {}, {Reason::BadEventName}},
        {"reserved firebase_", "firebase_x", {}, false, {}, {Reason::BadEventName}},
        {"reserved google_", "google_x", {}, false, {}, {Reason::BadEventName}},
        {"reserved ga_", "ga_x", {}, false, {}, {Reason::BadEventName}},
        {"bad parameter name",
         "e1",
         {Parameter::Integer("ok", 1), Parameter::Integer("not ok", 2)},
         true,
         {"ok"},
         {Reason::BadParameterName}},
        {"reserved parameter name", "e2", {Parameter::Text("ga_source", "x")}, true, {}, {Reason::BadParameterName}},
        {"25 parameters", "e3", Many(25), true, ManyNames(25), {}},
        {"27 parameters", "e4", Many(27), true, ManyNames(25), {Reason::TooManyParameters}},
        {"100-character text", "e5", {Parameter::Text("t", std::string(100, 'x'))}, true, {"t"}, {}},
        {"101-character text",
         "e6",
         {Parameter::Text("t", std::string(101, 'x')), Parameter::Integer("n", 1)},
         true,
         {"n"},
         {Reason::TextTooLong}},
        {"100 two-byte characters", "e7", {Parameter::Text("t", Repeat("\xC3\xA9", 100))}, true, {"t"}, {}},
        {"null text", "e8", {Parameter::NoText("t")}, true, {"t"}, {}},
        {"reserved ad_reward", "ad_reward", {}, false, {}, {Reason::ReservedEventName}},
        {"reserved ad_click", "ad_click", {}, false, {}, {Reason::ReservedEventName}},
        {"reserved error", "error", {}, false, {}, {Reason::ReservedEventName}},
        {"reserved first_open", "first_open", {}, false, {}, {Reason::ReservedEventName}},
        {"reserved session_start", "session_start", {}, false, {}, {Reason::ReservedEventName}},
        {"reserved app_exception", "app_exception", {}, false, {}, {Reason::ReservedEventName}},
        {"reserved os_update", "os_update", {}, false, {}, {Reason::ReservedEventName}},
        {"predefined ad_impression", "ad_impression", {Parameter::Text("ad_platform", "x")}, true, {"ad_platform"}, {}},
        // 25 unique parameters per event type over all its calls, not only per call
        {"20 parameters", "e9", Many(20), true, ManyNames(20), {}},
        {"then 10 more names",
         "e9",
         [] {
             // The row before made p0 to p19 known for e9. Of p15 to p29, the first five are known
             // already, p20 to p24 fill the set from 20 to 25, and p25 to p29 are refused one by
             // one, hence five reasons.
             std::vector<Parameter> out;
             for (int i = 15; i < 30; ++i) out.push_back(Parameter::Integer("p" + std::to_string(i), i));
             return out;
         }(),
         true,
         {"p15", "p16", "p17", "p18", "p19", "p20", "p21", "p22", "p23", "p24"},
         std::vector<Reason>(5, Reason::TooManyParameters)},
        {"known names still go", "e9", Many(2), true, ManyNames(2), {}},
    };
    // One service for the whole table: the names seen per event type live in it, and a new one per
    // row would let the later e9 rows pass in full.
    LocalAppAnalytics app;
    std::vector<std::string> expectedEvents;
    std::size_t expectedRejections = 0;
    for (const auto& c : cases) {
        // The rejection list only grows during the loop, so its length before the call marks where
        // this row's own entries begin.
        const auto before = app.rejections().size();
        app.LogEvent(c.event, c.params);
        // Held in a local so that both iterators below come from the same vector.
        auto all = app.rejections();
        std::vector<LocalAppAnalytics::Rejection> mine(all.begin() + static_cast<long>(before), all.end());
        EXPECT_EQ(ReasonsOf(mine), c.reasons) << c.label;
        if (c.logged) expectedEvents.push_back(c.event);
        expectedRejections += c.reasons.size();
    }
    // Every outcome is also a warning line, and nothing worse.
    EXPECT_EQ(log.Texts(Engine::LogType::Warning).size(), expectedRejections);
    EXPECT_TRUE(log.Texts(Engine::LogType::Error).empty());

    // Accepted events may still sit in the buffer; without this the file could be short or absent.
    app.Flush();
    auto lines = Sdk::Testing::ReadJsonLines(eventsFile());
    ASSERT_EQ(lines.size(), expectedEvents.size());
    // Moves on only for logged rows. Dropped events leave no line, so the table index and the file
    // index drift apart.
    std::size_t line = 0;
    for (const auto& c : cases) {
        if (!c.logged) continue;
        EXPECT_EQ(lines[line]["event"], c.event) << c.label;
        EXPECT_EQ(ParamNames(lines[line]), c.keptParams) << c.label;
        ++line;
    }
}

// event_0 to event_499 fill the 500 places, so event_500 is the first new name to be refused,
// while event_7 needs no new place.
TEST_F(AppAnalyticsTest, OnlyFiveHundredDistinctEventNamesAreKept) {
    LocalAppAnalytics app;
    for (int i = 0; i < 500; ++i) app.LogEvent("event_" + std::to_string(i));
    EXPECT_TRUE(app.rejections().empty());
    app.LogEvent("event_500");
    app.LogEvent("event_7"); // a name already known still goes through
    EXPECT_THAT(ReasonsOf(app.rejections()), ElementsAre(Reason::TooManyEventNames));
    // Calls are counted, not distinct names: 500 first uses plus the second event_7.
    EXPECT_EQ(app.acceptedEvents(), 501u);
    EXPECT_EQ(log.Texts(Engine::LogType::Warning).size(), 1u);
}

TEST_F(AppAnalyticsTest, AcceptedEventsAreJsonLinesInOrderWithTypedParameters) {
    Engine::Host host(Engine::HostConfig{});
    // Six frames making 0.1 s means a step of 1/60 s, and the first event's time is checked
    // against exactly that.
    host.Run(6); // time moves on the fixed clock: 0.1 s
    LocalAppAnalytics app;
    app.LogEvent("level_start", "level_name", 7);
    app.LogEvent("level_end", {Parameter::Integer("level_name", 7), Parameter::Integer("success", 12),
                               Parameter::Double("timespent", 30.5), Parameter::Text("quote", "say \"hi\"\n"),
                               Parameter::Text("bytes", "bad \xFF utf8"), Parameter::NoText("missing")});
    // The first two events share a frame. This extra frame moves the clock, so the third event
    // must carry a later time than the second.
    host.RunFrame();
    app.LogEvent("tutorial_complete");
    EXPECT_EQ(app.eventFile().pendingLines(), 3u) << "nothing reaches the disk before a flush";
    EXPECT_FALSE(std::filesystem::exists(eventsFile()));
    app.Flush();

    auto lines = Sdk::Testing::ReadJsonLines(eventsFile());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "level_start");
    EXPECT_DOUBLE_EQ(lines[0]["time"].get<double>(), 0.1);
    EXPECT_EQ(lines[0]["params"], nlohmann::json::parse(R"([{"name":"level_name","type":"int","value":7}])"));
    const auto& p = lines[1]["params"];
    // Checked as fatal because the indexes below reach up to p[5].
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(ParamNames(lines[1]),
              (std::vector<std::string>{"level_name", "success", "timespent", "quote", "bytes", "missing"}));
    EXPECT_EQ(p[2]["type"], "double");
    EXPECT_EQ(p[2]["value"], 30.5);
    EXPECT_EQ(p[3]["type"], "text");
    EXPECT_EQ(p[3]["value"], "say \"hi\"\n");
    // Only the type is pinned, not the replacement text. A raw 0xFF is not valid UTF-8, and the
    // JSON library throws on it by default when writing.
    EXPECT_TRUE(p[4]["value"].is_string()) << "a bad UTF-8 byte is replaced, the event kept";
    // A null text keeps its place in the list as a JSON null, so it stays distinct from an empty
    // string or a missing parameter.
    EXPECT_TRUE(p[5]["value"].is_null());
    EXPECT_EQ(lines[2]["event"], "tutorial_complete");
    EXPECT_GT(lines[2]["time"].get<double>(), lines[1]["time"].get<double>());
}

TEST_F(AppAnalyticsTest, BufferIsWrittenWhenItPassesItsLimitAndOnDestruction) {
    {
        // 200 bytes is small enough for five events to pass it, yet the last of them must still be
        // waiting when the file is read. A longer or shorter line format could call for another
        // limit here.
        LocalAppAnalytics app(LocalAppAnalytics::Options{.flushBytes = 200});
        for (int i = 0; i < 5; ++i) app.LogEvent("event_" + std::to_string(i), "n", i);
        EXPECT_GT(Sdk::Testing::ReadLines(eventsFile()).size(), 0u) << "past the limit the buffer goes out by itself";
        EXPECT_LT(Sdk::Testing::ReadLines(eventsFile()).size(), 5u);
        // One call with two lines must give two lines in crash.log, and the final newline must not
        // add an empty one.
        app.CrashLog("boom\nstack\n");
    }
    // Read after the block has closed: the destructor writes the lines that were still buffered.
    auto lines = Sdk::Testing::ReadJsonLines(eventsFile());
    ASSERT_EQ(lines.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)]["event"], "event_" + std::to_string(i));
    EXPECT_THAT(Sdk::Testing::ReadLines(dir.path() + "/crash.log"), ElementsAre("boom", "stack"));
}

// A phone that plays for months must not fill up with events: the file is rotated
// and holds whole lines, the newest last.
TEST_F(AppAnalyticsTest, TheEventFileIsRotatedPastItsSize) {
    {
        // With a limit of 0 an event does not wait for others, so rotation is tested line by line.
        // Each line takes more than 60 bytes, so 400 of them come to over 24,000, several times
        // the 4096 allowed, and the file must turn more than once.
        LocalAppAnalytics app(LocalAppAnalytics::Options{.flushBytes = 0, .eventFileBytes = 4096});
        for (int i = 0; i < 400; ++i) app.LogEvent("event_" + std::to_string(i), "n", i);
    }
    EXPECT_LE(std::filesystem::file_size(eventsFile()), 4096u);
    EXPECT_LE(std::filesystem::file_size(eventsFile() + ".1"), 4096u);
    // Just one older file is kept, so disk use stays within two files of 4096 bytes however many
    // events come.
    EXPECT_FALSE(std::filesystem::exists(eventsFile() + ".2"));
    const auto older = Sdk::Testing::ReadJsonLines(eventsFile() + ".1");
    const auto newest = Sdk::Testing::ReadJsonLines(eventsFile());
    ASSERT_FALSE(older.empty());
    ASSERT_FALSE(newest.empty());
    EXPECT_EQ(newest.back()["event"], "event_399");
    // substr(6) skips "event_", leaving the number. If the older file ends with event_312, the
    // current one must start with event_313.
    const int lastOlder = std::stoi(older.back()["event"].get<std::string>().substr(6));
    EXPECT_EQ(newest.front()["event"], "event_" + std::to_string(lastOlder + 1)) << "no line lost at the turn";
}

// An analytics folder that is a link to somewhere else is kept aside: neither the
// lines nor the rotation reach the folder it points to.
TEST_F(AppAnalyticsTest, AnAnalyticsFolderThatIsALinkIsNotWrittenThrough) {
    Kestrune::Testing::TempDir out;
    // Already larger than the 4096 limit below, so a service that followed the link would rotate
    // this file at once, and an append would change its bytes.
    const std::string big(5000, 'x');
    Kestrune::Testing::WriteBytes(out.path() + "/app.jsonl", big);
    // The link must be in place before the service first touches its folder.
    std::filesystem::create_symlink(out.path(), dir.path() + "/analytics");
    {
        LocalAppAnalytics app(LocalAppAnalytics::Options{.flushBytes = 0, .eventFileBytes = 4096});
        for (int i = 0; i < 100; ++i) app.LogEvent("event_" + std::to_string(i), "n", i);
    }
    EXPECT_EQ(Kestrune::Testing::ReadBytes(out.path() + "/app.jsonl"), big);
    EXPECT_FALSE(std::filesystem::exists(out.path() + "/app.jsonl.1")) << "no rotation out there";
    // The link itself was renamed, not what it points to; is_symlink looks at the entry without
    // following it.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "/analytics.corrupt"));
    // A real folder has taken the link's place, so events are still recorded.
    EXPECT_FALSE(Sdk::Testing::ReadJsonLines(eventsFile()).empty());
}

// The app forwards error lines into the crash log; a write failure must not feed
// that loop, must not stop the game, and must not flood the log.
TEST_F(AppAnalyticsTest, FailingWritesLoseEventsWithOneWarningAndRecover) {
    // The stream is a temporary, closed at the end of this statement. It leaves a plain file named
    // analytics, so no app.jsonl can be created beneath it.
    std::ofstream(dir.path() + "/analytics") << "a file where the folder should be";
    // A directory under the crash log's name makes opening it for writing fail.
    std::filesystem::create_directory(dir.path() + "/crash.log");
    LocalAppAnalytics app;
    // The lambda holds app by reference, so it must be removed before app goes. It forwards errors
    // and exceptions but not warnings; a write failure reported as an error would call CrashLog,
    // fail again and report again.
    const std::size_t forwarder =
        Engine::Log::AddListener([&app](const std::string& c, const std::string& s, Engine::LogType t) {
            if (t == Engine::LogType::Error || t == Engine::LogType::Exception) app.CrashLog(c + s);
        });
    // Each round loses one event line and one crash line, which gives the counts of 3 below. The
    // warnings must not grow with the rounds.
    for (int round = 0; round < 3; ++round) {
        app.LogEvent("level_start", "level_name", round);
        app.CrashLog("crash " + std::to_string(round));
        app.Flush();
    }
    Engine::Log::RemoveListener(forwarder);

    EXPECT_EQ(app.eventFile().lostLines(), 3u);
    EXPECT_EQ(app.eventFile().failedWrites(), 3u);
    EXPECT_EQ(app.crashFile().lostLines(), 3u);
    auto warnings = log.Texts(Engine::LogType::Warning);
    EXPECT_THAT(warnings, testing::UnorderedElementsAre(testing::HasSubstr("analytics/app.jsonl"),
                                                        testing::HasSubstr("crash.log")))
        << "one warning per file for the whole run of failures";
    EXPECT_TRUE(log.Texts(Engine::LogType::Error).empty());

    // Only the event file's obstacle is cleared; crash.log stays a directory.
    std::filesystem::remove(dir.path() + "/analytics");
    app.LogEvent("level_end");
    app.Flush();
    auto lines = Sdk::Testing::ReadJsonLines(eventsFile());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "level_end");
    // The three lost events are not retried once writing works again; only the new one arrives.
    EXPECT_EQ(app.eventFile().writtenLines(), 1u);
}

// A write cut short: the file-size limit stands in for a disk that fills up in the
// middle of a batch.
TEST_F(AppAnalyticsTest, FullDiskLosesTheBatchAndLeavesNoHalfLine) {
    // A limit of 1 MiB keeps the 20 later events together in the buffer, so that they meet the
    // capped file as one batch.
    LocalAppAnalytics app(LocalAppAnalytics::Options{.flushBytes = 1 << 20});
    app.LogEvent("level_start", "level_name", 1);
    app.Flush();
    const auto before = std::filesystem::file_size(eventsFile());
    for (int i = 0; i < 20; ++i) app.LogEvent("level_start", "level_name", i);
    {
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with EFBIG instead, and the service gets to handle the error.
        struct sigaction ignore {
        }, previous{};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &previous);
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        // Copying the old limits keeps the hard one as it was. Lowering that too would stop an
        // unprivileged process from raising the limit again afterwards.
        rlimit cap = old;
        // Room for 40 bytes, less than one event line, so the write can stop in the middle of the
        // first line of the batch.
        cap.rlim_cur = static_cast<rlim_t>(before + 40);
        ::setrlimit(RLIMIT_FSIZE, &cap);
        // The cap holds for the whole process, so only this flush runs under it, and limit and
        // handler are put back before the checks.
        app.Flush();
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::sigaction(SIGXFSZ, &previous, nullptr);
    }
    EXPECT_EQ(app.eventFile().lostLines(), 20u);
    EXPECT_EQ(std::filesystem::file_size(eventsFile()), before) << "cut back to the last whole line";
    ASSERT_EQ(log.Texts(Engine::LogType::Warning).size(), 1u);
    // Matches the system's text for EFBIG, which shows that the warning passes on the cause.
    EXPECT_THAT(log.Texts(Engine::LogType::Warning)[0], testing::HasSubstr("too large"));
}

TEST_F(AppAnalyticsTest, DependencyCheckCompletesOnAWorkerThreadWithItsStatus) {
    for (DependencyStatus status : {DependencyStatus::Available, DependencyStatus::Missing}) {
        LocalAppAnalytics app(LocalAppAnalytics::Options{.dependencyStatus = status});
        // The callback runs on another thread and writes here by reference. Waiting on the future
        // keeps the promise in scope until the value is set; a second callback would throw, as a
        // promise takes one value.
        std::promise<std::pair<DependencyStatus, std::thread::id>> result;
        app.CheckDependencies([&result](DependencyStatus s) { result.set_value({s, std::this_thread::get_id()}); });
        auto [got, thread] = result.get_future().get();
        EXPECT_EQ(got, status);
        EXPECT_NE(thread, std::this_thread::get_id());
    }
    EXPECT_STREQ(DependencyStatusName(DependencyStatus::Missing), "Missing");
    EXPECT_EQ(static_cast<int>(DependencyStatus::Available), 0);
}

// The crash log holds what happened right up to a crash: every line is on disk
// when CrashLog returns, and a fatal signal adds its own line.
TEST_F(AppAnalyticsTest, CrashLinesAreOnDiskAtOnceAndAFatalSignalLeavesALine) {
    for (int sig : {SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(sig);
        // Without this the second signal's lines would follow the first's, and the checks by index
        // would read the old run.
        std::filesystem::remove(dir.path() + "/crash.log");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must not run on into the test framework, so each path through this block ends
        // the process.
        if (child == 0) {
            // The signal ends the child without running this destructor, so the lines found later
            // cannot come from a shutdown flush.
            LocalAppAnalytics app(LocalAppAnalytics::Options{.fatalSignals = true});
            app.CrashLog("[Exception] last words\nat Frame()\n");
            if (sig == SIGABRT) std::abort();
            ::raise(SIGSEGV);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Exit status 0 comes from the _exit after raise, reached only if the signal was
        // swallowed. Other endings pass, including a non-zero exit.
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the signal still ends the process";
        const auto lines = Sdk::Testing::ReadLines(dir.path() + "/crash.log");
        // Two lines from CrashLog, then the one added for the signal at index 2.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "[Exception] last words");
        EXPECT_EQ(lines[2],
                  std::string("[Fatal] ") + (sig == SIGSEGV ? "SIGSEGV" : "SIGABRT") + ": the process is ending");
    }
}

// A table of 20,000 duplicate rows logs 20,000 errors with one stack trace, and a
// loop may log the same error every frame, or a few errors in turn: the file stays
// small, and no start pushes out what the runs before it wrote.
TEST_F(AppAnalyticsTest, RepeatedCrashLinesAreCountedSharedTracesNamedAndARunKeepsToItsShare) {
    const std::string trace = "at DataBase::Parse\nat Helper::Load\nat Loader::Start\n";
    const std::string crashLog = dir.path() + "/crash.log";
    {
        // A separate instance stands for an earlier run. It leaves four lines, indexes 0 to 3, so
        // the next run's output starts at index 4.
        LocalAppAnalytics app;
        app.CrashLog("[Error] an earlier run's entry\n" + trace);
    }
    {
        LocalAppAnalytics app;
        // The first copy is written in full, at indexes 4 to 7, although the earlier run logged
        // the same trace: shared traces are remembered per run. The other 999 are only counted,
        // and the count appears at index 8 when a different entry comes.
        for (int i = 0; i < 1000; ++i) app.CrashLog("[Error] the same\n" + trace);
        app.CrashLog("[Error] something else\n" + trace);
        auto lines = Sdk::Testing::ReadLines(crashLog);
        ASSERT_GE(lines.size(), 11u);
        EXPECT_EQ(lines[4], "[Error] the same");
        EXPECT_EQ(lines[8], "  (the entry above repeated 999 more time(s))");
        EXPECT_EQ(lines[9], "[Error] something else");
        EXPECT_EQ(lines[10], "  (the same stack trace as an earlier entry)");
        // Even turns log "a third", odd ones "the same", 25,000 each. "a third" is new, so its
        // heading and a note on the shared trace are the two added lines, leaving 24,999 repeats.
        // "the same" was written earlier, so all 25,000 are repeats.
        for (int i = 0; i < 50000; ++i)
            app.CrashLog(i % 2 ? "[Error] the same\n" + trace : "[Error] a third\n" + trace);
        EXPECT_EQ(Sdk::Testing::ReadLines(crashLog).size(), lines.size() + 2) << "lines that take turns are counted";
        // Counts of entries that take turns are held back until a flush; the size check just above
        // saw none of them.
        app.Flush();
        EXPECT_THAT(Sdk::Testing::ReadLines(crashLog),
                    testing::IsSupersetOf({"  (\"[Error] the same\" came 25000 more time(s) after it was written)",
                                           "  (\"[Error] a third\" came 24999 more time(s) after it was written)"}));
        // The number makes each text different, so counting repeats cannot shrink this flood and
        // only the limit per run can stop it.
        for (int i = 0; i < 20000; ++i)
            app.CrashLog("[Error] duplicate id " + std::to_string(i) + " in RemoteConfig\n" + trace);
    }
    // A run may use about a quarter of the crash log's size. The file measured here also holds the
    // earlier run's entry, and the extra 1024 bytes leave some slack.
    EXPECT_LE(std::filesystem::file_size(crashLog), LocalAppAnalytics::CrashLogBytes / 4 + 1024);
    EXPECT_FALSE(std::filesystem::exists(crashLog + ".1")) << "one bad start does not rotate the file";
    auto lines = Sdk::Testing::ReadLines(crashLog);
    EXPECT_EQ(lines.front(), "[Error] an earlier run's entry");
    EXPECT_THAT(lines.back(), testing::HasSubstr("more entries of this run are not written"));
}

// Crash lines come from whatever thread logged; none may be lost or torn.
TEST_F(AppAnalyticsTest, CrashLinesFromSeveralThreadsAllArrive) {
    {
        // The small event buffer limit must have no bearing on crash lines.
        LocalAppAnalytics app(LocalAppAnalytics::Options{.flushBytes = 512});
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&app, t] {
                // Thread and line number make every text unique, so the folding of repeated
                // entries cannot lower the expected count of 400.
                for (int i = 0; i < 100; ++i) app.CrashLog("t" + std::to_string(t) + " line " + std::to_string(i));
            });
        // The threads use app by reference, so they must finish before the block ends and destroys
        // it.
        for (auto& th : threads) th.join();
    }
    auto lines = Sdk::Testing::ReadLines(dir.path() + "/crash.log");
    EXPECT_EQ(lines.size(), 400u);
    // MatchesRegex has to match the whole line, so two entries run together or cut apart would
    // fail here.
    for (const auto& l : lines) EXPECT_THAT(l, testing::MatchesRegex("t[0-3] line [0-9]+"));
}
