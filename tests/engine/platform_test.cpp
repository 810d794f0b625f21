// Platform services: prefs on disk, atomic file replacement, random ranges, the
// type registry, packaged resources, the log and the main-thread queue.
#include "EngineFixture.h"

#include "engine/platform/Files.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/Random.h"
#include "engine/platform/Resources.h"
#include "engine/platform/StderrGate.h"
#include "engine/platform/TypeRegistry.h"
#include "support/Files.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

namespace Kestrune::Engine::Testing {
namespace {

using Kestrune::Testing::WriteBytes;
using ::testing::HasSubstr;

namespace fs = std::filesystem;

// directory_iterator gives entries in no set order, so the names are sorted to let callers compare
// the result with a literal list. Only the last path component is kept, and subfolders would be
// listed too.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// ---- prefs ----

using PrefsTest = EngineTest;

TEST_F(PrefsTest, ValuesSurviveARestartOfTheHost) {
    Prefs::SetInt("BestPoint", 42);
    Prefs::SetString("name", "Kim");
    Prefs::SetInt("gone", 1);
    Prefs::DeleteKey("gone");
    host->RunFrame(); // the host saves what changed at the end of the frame
    EXPECT_FALSE(Prefs::IsDirty());

    MakeHost(HostConfig{});
    Prefs::Reload(); // what a new process would see
    EXPECT_EQ(Prefs::GetInt("BestPoint", 0), 42);
    EXPECT_EQ(Prefs::GetString("name"), "Kim");
    // "gone" was set and deleted before the same save, so it must not come back from the file.
    EXPECT_FALSE(Prefs::HasKey("gone"));
    EXPECT_EQ(Prefs::GetInt("missing", 7), 7);
    EXPECT_EQ(Prefs::GetInt("name", 3), 3); // a text read as a number: the default
}

/// Fails, or dies, at the rename of a durable write.
class RenameFault : public FileOps {
public:
    // Fail returns control to the writer, which can still clean up and report. Crash throws out of
    // the writer in the middle of its work.
    enum class Mode { Fail, Crash };
    explicit RenameFault(Mode mode) : _mode(mode) {}
    bool Rename(const std::string&, const std::string&) override {
        // A crash leaves everything as it was at this point: no clean-up runs.
        if (_mode == Mode::Crash) throw std::runtime_error("process died here");
        // errno is set before returning false, as a failing system call would leave it, so a
        // writer that reports the reason finds one.
        errno = EIO;
        return false;
    }

private:
    Mode _mode;
};

// Both faults strike at the rename, the step that would put the new content under the real name.
// Until then the old file must be complete and readable, whether the writer gets to clean up or
// not.
TEST_F(PrefsTest, AFailedOrInterruptedWriteLeavesTheOldFileReadable) {
    Prefs::SetInt("BestPoint", 10);
    ASSERT_TRUE(Prefs::Save());
    const std::string path = Prefs::FilePath();
    const std::string newer = R"({"BestPoint":99})";

    RenameFault fail(RenameFault::Mode::Fail);
    EXPECT_FALSE(WriteFileAtomic(path, newer, fail));
    EXPECT_EQ(log.OfType(LogType::Error).size(), 1u);
    EXPECT_EQ(FilesIn(data.path()), std::vector<std::string>{"prefs.json"}); // no temp file left

    RenameFault crash(RenameFault::Mode::Crash);
    // The exception has to pass through WriteFileAtomic to the test; a writer that swallowed it
    // would hide the simulated crash.
    EXPECT_THROW(WriteFileAtomic(path, newer, crash), std::runtime_error);

    // Reading again from disk matters here: the value 10 is also in memory, and that copy would
    // prove nothing about the file.
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("BestPoint", 0), 10);
    // The count is still the one error from the failed rename, so neither the crash nor the reload
    // added a line.
    EXPECT_EQ(log.OfType(LogType::Error).size(), 1u); // the old file reads cleanly

    // The real write then replaces it.
    EXPECT_TRUE(WriteFileAtomic(path, newer));
    EXPECT_EQ(ReadFile(path).value_or(""), newer);
}

class CorruptPrefs : public EngineTest, public ::testing::WithParamInterface<std::string> {};

// Each parameter is written over the prefs file as raw bytes. Reload must then fall back to no
// values, report once, and move the unreadable content to a side file rather than drop it.
TEST_P(CorruptPrefs, AreKeptAsideAndStartEmpty) {
    const std::string path = Prefs::FilePath();
    WriteBytes(path, GetParam());
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("BestPoint", -1), -1);
    auto errors = log.OfType(LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0].text, HasSubstr("prefs.json.corrupt"));
    // The fallback text is none of the parameters, so a missing side file cannot pass for a kept
    // one.
    EXPECT_EQ(ReadFile(path + ".corrupt").value_or("<none>"), GetParam()); // nothing lost

    // After the bad file is set aside the store must work normally again: set, save and reload
    // give the new value.
    Prefs::SetInt("BestPoint", 5);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("BestPoint", -1), 5);
}

// The last value passes its length, 3, because its first byte is a NUL and the constructor without
// a length would stop there.
INSTANTIATE_TEST_SUITE_P(PrefsTest, CorruptPrefs,
                         ::testing::Values(std::string("{\"BestPoint\": 4"), std::string("[1, 2, 3]"), std::string(""),
                                           std::string("\x00\xff\x13", 3)));

// Changing the data folder has to do two things: write pending changes to the old folder, and stop
// showing its values in the new one. The test goes back and forth to see that 8 and 1 stay apart.
TEST_F(PrefsTest, ANewDataFolderGetsItsOwnPrefs) {
    Prefs::SetInt("BestPoint", 8); // not saved yet
    TempDir other;
    Paths::SetPersistentDataPath(other.path());
    EXPECT_FALSE(Prefs::HasKey("BestPoint"));
    Prefs::SetInt("BestPoint", 1);
    ASSERT_TRUE(Prefs::Save());

    // The unsaved value went to the folder it belonged to.
    Paths::SetPersistentDataPath(data.path());
    EXPECT_EQ(Prefs::GetInt("BestPoint", 0), 8);
    Paths::SetPersistentDataPath(other.path());
    EXPECT_EQ(Prefs::GetInt("BestPoint", 0), 1);
    // The fixture's folder is set again before `other` goes out of scope, so prefs do not keep
    // pointing at the temporary one.
    Paths::SetPersistentDataPath(data.path());
}

// ---- replacing a file while keeping a backup ----

using ReplaceWithBackupTest = EngineTest;

// The inode number identifies the file itself, whatever name it has. Writing in place keeps it and
// swapping two names exchanges it, which is how the next test tells these from creating a new
// file. A failed stat gives 0.
ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Two writes set up the pair, since a backup appears only once there is something to replace. Each
// later write must put the new content in the backup's file and then swap the two names, so the
// old main file becomes the backup.
TEST_F(ReplaceWithBackupTest, TheBackupIsRewrittenInPlaceAndSwappedIn) {
    const std::string path = data.path() + "/profile", backup = path + ".bak";
    ASSERT_TRUE(ReplaceFileKeepingBackup(path, backup, "first"));
    EXPECT_FALSE(FileExists(backup)); // nothing was replaced, so nothing is kept
    ASSERT_TRUE(ReplaceFileKeepingBackup(path, backup, "second"));
    EXPECT_EQ(ReadFile(backup).value_or(""), "first");

    // From now on every write reuses the backup's file: no new one, and a shorter
    // or longer content leaves no stale bytes behind.
    std::string previous = "second";
    // The lengths are chosen for the file each one lands in. "third!" overwrites "first", "4"
    // overwrites the six bytes of "second", the long text overwrites "third!", and "sixth"
    // overwrites "4". Without a size change, "4" would leave "4econd".
    for (const std::string next : {"third!", "4", "a fifth, longer than the rest", "sixth"}) {
        SCOPED_TRACE(next);
        // Both inodes are taken before the write, because afterwards the names have traded places.
        const ino_t backupFile = InodeOf(backup), mainFile = InodeOf(path);
        ASSERT_TRUE(ReplaceFileKeepingBackup(path, backup, next));
        EXPECT_EQ(ReadFile(path).value_or(""), next);
        EXPECT_EQ(ReadFile(backup).value_or(""), previous);
        // The main name now leads to the file that was the backup, and the next line checks the
        // other half of the swap.
        EXPECT_EQ(InodeOf(path), backupFile);
        EXPECT_EQ(InodeOf(backup), mainFile);
        previous = next;
    }
    // Only the two names may remain, so no temp file was left along the way.
    EXPECT_EQ(FilesIn(data.path()), (std::vector<std::string>{"profile", "profile.bak"}));
    EXPECT_TRUE(log.OfType(LogType::Error).empty());
}

/// Counts the steps of a write and dies (throws) at the chosen one.
class CrashAtStep : public FileOps {
public:
    // Steps count from 1. A number larger than the steps a write takes means the write runs to its
    // end.
    explicit CrashAtStep(int step) : _crashAt(step) {}
    int steps = 0;
    // In each override the comma operator runs Step() first, so at the chosen step the exception
    // leaves before the real call is made. The crash therefore falls just before that operation,
    // with the earlier ones done.
    int Open(const std::string& p) override { return Step(), FileOps::Open(p); }
    int OpenExisting(const std::string& p) override { return Step(), FileOps::OpenExisting(p); }
    bool Write(int fd, std::string_view b) override { return Step(), FileOps::Write(fd, b); }
    bool SetSize(int fd, std::size_t n) override { return Step(), FileOps::SetSize(fd, n); }
    bool Sync(int fd) override { return Step(), FileOps::Sync(fd); }
    bool Close(int fd) override { return Step(), FileOps::Close(fd); }
    bool Rename(const std::string& a, const std::string& b) override { return Step(), FileOps::Rename(a, b); }
    bool Exchange(const std::string& a, const std::string& b) override { return Step(), FileOps::Exchange(a, b); }
    bool SyncDirectory(const std::string& d) override { return Step(), FileOps::SyncDirectory(d); }

private:
    void Step() {
        // The test is for equality, so just one step throws; a call made after it, for instance
        // from clean-up during unwinding, goes through to the real file system.
        if (++steps == _crashAt) throw std::runtime_error("process died here");
    }
    int _crashAt;
};

// The loop crashes at step 1, then 2, and so on, until a run gets through without a crash. That
// covers every step of the write without the test knowing how many there are.
TEST_F(ReplaceWithBackupTest, WithoutTheFileTheBackupIsTheOneCopyAndStaysUntouched) {
    const std::string path = data.path() + "/profile", backup = path + ".bak";
    for (int crashAt = 1;; ++crashAt) {
        SCOPED_TRACE(crashAt);
        // Each round starts from the same state. A crashed run may leave a temp file or a finished
        // main file, and either would change what the next run does.
        for (const auto& name : FilesIn(data.path())) fs::remove(data.path() + "/" + name);
        WriteBytes(backup, "the only copy");
        CrashAtStep ops(crashAt);
        bool crashed = false;
        try {
            EXPECT_TRUE(ReplaceFileKeepingBackup(path, backup, "new", ops));
        } catch (const std::runtime_error&) {
            crashed = true;
        }
        // This is checked after crashed and finished runs alike: with no main file to replace, the
        // write has no reason to touch the backup.
        EXPECT_EQ(ReadFile(backup).value_or(""), "the only copy");
        if (!crashed) break;
        // This bounds the loop. If a write still crashes at step 20, the test fails instead of
        // going on without end.
        ASSERT_LT(crashAt, 20);
    }
    // The loop is left only by a run that did not crash, so the new content must be in place here.
    EXPECT_EQ(ReadFile(path).value_or(""), "new");
}

/// A file system that cannot swap two names.
class NoExchange : public FileOps {
public:
    // Counts the attempts to open an already present file for rewriting, which is the start of the
    // in-place path.
    int inPlace = 0;
    int OpenExisting(const std::string& p) override { return ++inPlace, FileOps::OpenExisting(p); }
    // The assignment sets errno and the comma operator then yields false, so the caller sees a
    // refused swap together with a reason.
    bool Exchange(const std::string&, const std::string&) override { return errno = EINVAL, false; }
};

TEST_F(ReplaceWithBackupTest, WhereNamesCannotBeSwappedTempFilesAreUsedFromThenOn) {
    const std::string path = data.path() + "/profile", backup = path + ".bak";
    NoExchange ops;
    // "one" makes the file, "two" the backup, "three" tries the swap and is refused.
    for (const std::string next : {"one", "two", "three"})
        ASSERT_TRUE(ReplaceFileKeepingBackup(path, backup, next, ops));
    // The count after three writes is the baseline. The fourth write must leave it unchanged, so
    // the refusal has to be remembered between calls and not found out again each time.
    EXPECT_EQ(ops.inPlace, 2);
    ASSERT_TRUE(ReplaceFileKeepingBackup(path, backup, "four", ops));
    EXPECT_EQ(ops.inPlace, 2); // not tried again
    EXPECT_EQ(ReadFile(path).value_or(""), "four");
    EXPECT_EQ(ReadFile(backup).value_or(""), "three");
    // Falling back is worth one warning for the whole series, not one per write, and it is no
    // error, as every write still succeeded.
    EXPECT_EQ(log.OfType(LogType::Warning).size(), 1u);
    EXPECT_TRUE(log.OfType(LogType::Error).empty());
    EXPECT_EQ(FilesIn(data.path()), (std::vector<std::string>{"profile", "profile.bak"}));
}

// The optional separates two outcomes: an empty file gives an empty string, while a missing file
// or a folder gives nullopt.
TEST_F(ReplaceWithBackupTest, ReadFileGivesTheWholeFileOrNothing) {
    std::string big(300000, 'x');
    // A NUL in the middle shows any step that treats the content as a C string, which would cut it
    // at 123456 of 300000 bytes.
    big[123456] = '\0';
    WriteBytes(data.path() + "/big", big);
    WriteBytes(data.path() + "/empty", "");
    EXPECT_EQ(ReadFile(data.path() + "/big"), big);
    EXPECT_EQ(ReadFile(data.path() + "/empty"), std::string());
    EXPECT_EQ(ReadFile(data.path() + "/missing"), std::nullopt);
    EXPECT_EQ(ReadFile(data.path()), std::nullopt);                          // a folder
    // A reader that sized its buffer from stat and read only that much would return nothing here,
    // so ReadFile must go on to the end of the data.
    EXPECT_EQ(ReadFile("/proc/self/status").value_or("").find("Name:"), 0u); // reports no size
}

// ---- random ----

/// Draw index (after InitState(seed)) at which Value() gives exactly `target`.
long long DrawGiving(std::uint32_t seed, float target) {
    // Seeding here makes the index depend on the seed alone, so a caller can get back to the same
    // draw by seeding again and skipping that many.
    Random::InitState(seed);
    // The limit of 2^28 draws is 16 times the 2^24 expected for one hit, so a miss is very
    // unlikely. The index is the number of draws before the hit, not counting the hit itself.
    for (long long i = 0; i < (1LL << 28); ++i)
        if (Random::Value() == target) return i;
    // -1 means the target never came up; the caller must check for it before using the index as a
    // count to discard.
    return -1;
}

TEST(RandomTest, FloatRangeIncludesBothEndsAndNothingOutside) {
    // Each end has a chance of 1 in 2^24 a draw: find where the generator gives
    // each one, then replay that draw for every range.
    const long long atZero = DrawGiving(3, 0.f);
    const long long atOne = DrawGiving(3, 1.f);
    ASSERT_GE(atZero, 0);
    ASSERT_GE(atOne, 0);
    struct Bounds {
        float a, b;
    };
    // Spans where a + (b - a) lands past b or short of it in float arithmetic.
    const Bounds ranges[] = {{0.f, 1.f},         {-3.3f, 1.1f}, {-1.f, 0.3f}, {0.03f, 0.09f},
                             {1e7f, 1e7f + 1.f}, {2.f, -5.f},   {4.f, 4.f}};
    for (auto [a, b] : ranges) {
        SCOPED_TRACE(testing::Message() << "Range(" << a << ", " << b << ")");
        Random::InitState(3);
        // discard() skips raw generator outputs while the index counts Value() calls, so the
        // replay holds only as long as one Value() uses one output. The next draw is then the one
        // that gave 0, and Range must return exactly `a`.
        Random::Generator().discard(static_cast<unsigned long long>(atZero));
        EXPECT_EQ(Random::Range(a, b), a);
        // The generator has moved on, so it is seeded again before skipping to the draw that gave
        // 1, which must return `b` with no rounding error.
        Random::InitState(3);
        Random::Generator().discard(static_cast<unsigned long long>(atOne));
        EXPECT_EQ(Random::Range(a, b), b);
        Random::InitState(11);
        // The range from 2 to -5 is given in reverse, so the limits are put in order for the
        // check. For 4 to 4 both limits are 4, and every draw must be 4.
        const float lo = std::min(a, b), hi = std::max(a, b);
        for (int i = 0; i < 200000; ++i) {
            float r = Random::Range(a, b);
            ASSERT_TRUE(r >= lo && r <= hi) << r;
        }
    }
}

TEST(RandomTest, IntRangeExcludesTheUpperEnd) {
    struct Case {
        int a, b;
    };
    // The last two ranges lie at the ends of int, where a careless sum of start and offset could
    // overflow. From -2 to 1 the possible values are -2, -1 and 0.
    for (auto [a, b] : {Case{0, 3}, Case{-2, 1}, Case{7, 8}, Case{INT_MIN, INT_MIN + 2}, Case{INT_MAX - 2, INT_MAX}}) {
        SCOPED_TRACE(testing::Message() << "Range(" << a << ", " << b << ")");
        Random::InitState(5);
        std::set<int> seen;
        for (int i = 0; i < 3000; ++i) {
            int r = Random::Range(a, b);
            ASSERT_TRUE(r >= a && r < b) << r;
            seen.insert(r);
        }
        // 3000 draws over at most three values make a missing one practically impossible, so the
        // size of the set must equal b - a.
        EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(b) - a); // every value comes up
    }
    Random::InitState(5);
    for (int i = 0; i < 100000; ++i) {
        // The span here is 2^32 - 1, too large for an int, so the width of the range has to be
        // worked out in a wider or unsigned type.
        int r = Random::Range(INT_MIN, INT_MAX);
        ASSERT_NE(r, INT_MAX);
    }
    // An empty or reversed range has no value to pick, and both give the first argument back.
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(4, 1), 4);
}

TEST(RandomTest, ASeedReplaysTheSameNumbers) {
    // Float and int draws take turns, so the test also covers both overloads drawing from the one
    // seeded state. Whole numbers below 1000 fit a float exactly, so the cast loses nothing.
    auto draw = [](std::uint32_t seed) {
        Random::InitState(seed);
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(Random::Range(0.f, 10.f));
            out.push_back(static_cast<float>(Random::Range(0, 1000)));
        }
        return out;
    };
    EXPECT_EQ(draw(9), draw(9));
    EXPECT_NE(draw(9), draw(10));
}

// ---- type registry ----

struct IShape {
    virtual ~IShape() = default;
    virtual int Corners() const = 0;
};
// Nothing is registered under this interface. It serves to ask for a known name as the wrong type.
struct IOther {
    virtual ~IOther() = default;
};
struct Square : IShape {
    int Corners() const override { return 4; }
};

TEST(TypeRegistryTest, CreatesByNameAsTheRegisteredInterfaceOnly) {
    TypeRegistry::Register<IShape, Square>("Kestrune.Test.Square");
    auto shape = TypeRegistry::Create<IShape>("Kestrune.Test.Square");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Corners(), 4);
    EXPECT_EQ(TypeRegistry::Create<IShape>("Kestrune.Test.Circle"), nullptr);
    // The name exists but was registered for IShape. The answer must be null, as an object handed
    // out through an unrelated interface would be undefined behaviour to use.
    EXPECT_EQ(TypeRegistry::Create<IOther>("Kestrune.Test.Square"), nullptr);
    // The registry outlives the test, so each test removes its names to leave them free for the
    // others.
    TypeRegistry::Unregister("Kestrune.Test.Square");
    EXPECT_FALSE(TypeRegistry::Contains("Kestrune.Test.Square"));
}

TEST(TypeRegistryTest, ATakenNameKeepsItsTypeUntilItIsUnregistered) {
    // Three corners against the square's four show which type a name really creates.
    struct Triangle : IShape {
        int Corners() const override { return 3; }
    };
    LogCapture log;
    // The extra parentheses are needed: the comma between the template arguments would otherwise
    // split the macro's argument in two.
    ASSERT_TRUE((TypeRegistry::Register<IShape, Square>("Kestrune.Test.Shape")));
    EXPECT_TRUE((TypeRegistry::Register<IShape, Square>("Kestrune.Test.Shape"))) << "the same pair again";
    EXPECT_TRUE(log.OfType(LogType::Error).empty());
    // Another type for a taken name is refused with an error that gives the name, and the next
    // lines check that the first type still answers.
    EXPECT_FALSE((TypeRegistry::Register<IShape, Triangle>("Kestrune.Test.Shape")));
    EXPECT_THAT(log.OfType(LogType::Error).at(0).text, HasSubstr("Kestrune.Test.Shape"));
    EXPECT_EQ(TypeRegistry::Create<IShape>("Kestrune.Test.Shape")->Corners(), 4);
    TypeRegistry::Unregister("Kestrune.Test.Shape");
    EXPECT_TRUE((TypeRegistry::Register<IShape, Triangle>("Kestrune.Test.Shape")));
    EXPECT_EQ(TypeRegistry::Create<IShape>("Kestrune.Test.Shape")->Corners(), 3);
    TypeRegistry::Unregister("Kestrune.Test.Shape");
}

// A library's default gives way to a program's own type in either order, and never
// takes a name from it; two defaults keep the first.
TEST(TypeRegistryTest, ADefaultGivesWayToAnOwnTypeRegisteredBeforeOrAfterIt) {
    struct Triangle : IShape {
        int Corners() const override { return 3; }
    };
    LogCapture log;
    ASSERT_TRUE((TypeRegistry::RegisterDefault<IShape, Square>("Kestrune.Test.Shape")));
    EXPECT_TRUE((TypeRegistry::Register<IShape, Triangle>("Kestrune.Test.Shape"))) << "after the default";
    EXPECT_FALSE((TypeRegistry::RegisterDefault<IShape, Square>("Kestrune.Test.Shape"))) << "the default again";
    EXPECT_EQ(TypeRegistry::Create<IShape>("Kestrune.Test.Shape")->Corners(), 3);
    EXPECT_FALSE((TypeRegistry::Register<IShape, Square>("Kestrune.Test.Shape"))) << "an own type stays taken";
    EXPECT_EQ(TypeRegistry::Create<IShape>("Kestrune.Test.Shape")->Corners(), 3);
    // The one error comes from the second own type, Square. The default refused before it logged
    // nothing.
    EXPECT_EQ(log.OfType(LogType::Error).size(), 1u);
    TypeRegistry::Unregister("Kestrune.Test.Shape");

    // The log is emptied so that the check at the end covers only the two remaining orders: own
    // type first, and two defaults.
    log.Clear();
    ASSERT_TRUE((TypeRegistry::Register<IShape, Triangle>("Kestrune.Test.Shape")));
    EXPECT_FALSE((TypeRegistry::RegisterDefault<IShape, Square>("Kestrune.Test.Shape"))) << "after the own type";
    EXPECT_EQ(TypeRegistry::Create<IShape>("Kestrune.Test.Shape")->Corners(), 3);
    TypeRegistry::Unregister("Kestrune.Test.Shape");

    ASSERT_TRUE((TypeRegistry::RegisterDefault<IShape, Square>("Kestrune.Test.Shape")));
    EXPECT_FALSE((TypeRegistry::RegisterDefault<IShape, Triangle>("Kestrune.Test.Shape")));
    EXPECT_EQ(TypeRegistry::Create<IShape>("Kestrune.Test.Shape")->Corners(), 4);
    EXPECT_TRUE(log.OfType(LogType::Error).empty()) << "giving way is no error";
    TypeRegistry::Unregister("Kestrune.Test.Shape");
}

// ---- resources ----

TEST(ResourcesTest, FindsFilesWithoutExtensionAndNeverLeavesThePackage) {
    TempDir root;
    // The assets path is shared by the whole program, so it is kept here and put back at the end
    // for the tests that follow.
    const std::string previous = Paths::AssetsPath();
    fs::create_directories(root.path() + "/assets/Resources/text/statics");
    WriteBytes(root.path() + "/assets/Resources/text/statics/versions.json", "{\"v\":1}");
    WriteBytes(root.path() + "/assets/Resources/note.txt", "\xEF\xBB\xBFhello");
    WriteBytes(root.path() + "/assets/secret.json", "inside the package, outside Resources");
    WriteBytes(root.path() + "/outside.json", "outside the package");
    Paths::SetAssetsPath(root.path() + "/assets");

    EXPECT_EQ(Resources::LoadText("text/statics/versions").value_or(""), "{\"v\":1}");
    EXPECT_EQ(Resources::LoadText("note").value_or(""), "hello"); // byte-order mark dropped
    // The raw bytes keep the mark: 3 for it and 5 for "hello" make 8.
    EXPECT_EQ(Resources::LoadBytes("note").value_or("").size(), 8u);
    // "../secret", "text/../../secret" and "../../outside" would lead to files made above, so a
    // refusal shows that the path was rejected and not merely that nothing was there. The first
    // entry fails because names are given without their extension.
    for (const char* bad : {"text/statics/versions.json", "missing", "", "../secret", "text/../../secret",
                            "../../outside", "/etc/passwd", "text/statics/.."}) {
        EXPECT_FALSE(Resources::LoadText(bad).has_value()) << bad;
    }
    // ReadAsset starts at the assets folder, not at Resources, and takes the full file name. So
    // secret.json can be read this way, while one level further up is still refused.
    EXPECT_FALSE(Resources::ReadAsset("../outside.json").has_value());
    EXPECT_TRUE(Resources::ReadAsset("secret.json").has_value());
    Paths::SetAssetsPath(previous);
}

// A packaged file that is a pipe, an endless device or far too large is not
// loaded: one error line names it, and nothing waits or fills the memory.
TEST(ResourcesTest, AnAssetThatIsNotAPlainFileOfSaneSizeIsRefusedWithOneLine) {
    TempDir root;
    const std::string previous = Paths::AssetsPath();
    fs::create_directories(root.path() + "/assets/sounds");
    fs::create_directories(root.path() + "/assets/Resources");
    Paths::SetAssetsPath(root.path() + "/assets");
    struct Case {
        const char* asset;
        // Creates the awkward file at the full path it is given.
        std::function<void(const std::string&)> make;
    };
    const std::vector<Case> cases = {
        {"sounds/pipe.wav", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
        {"sounds/zero.wav", [](const std::string& at) { fs::create_symlink("/dev/zero", at); }},
        {"sounds/huge.wav",
         [](const std::string& at) {
             // resize_file only changes a file that exists, so an empty one is made first. It then
             // grows to 65 MiB, or 68157440 bytes.
             WriteBytes(at, "");
             fs::resize_file(at, 65u << 20); // sparse: no disk is used
         }},
        {"Resources/pipe.json", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset);
        c.make(root.path() + "/assets/" + c.asset);
        // A new capture for each case means the error list below holds only that case's lines.
        Kestrune::Testing::LogCapture log;
        const std::string asset = c.asset;
        // Resources are asked for without folder and extension. "Resources/pipe.json" has 19
        // characters; taking 19 - 15 = 4 from position 10 leaves "pipe".
        if (asset.starts_with("Resources/"))
            EXPECT_FALSE(Resources::LoadText(asset.substr(10, asset.size() - 15)).has_value());
        else
            EXPECT_FALSE(Resources::ReadAsset(asset).has_value());
        EXPECT_THAT(log.Errors(), ::testing::ElementsAre(HasSubstr(c.asset)));
    }
    Paths::SetAssetsPath(previous);
}

TEST(PathsTest, APackageIsFoundBesideTheExecutableElseInTheInstalledShareFolder) {
    struct Layout {
        const char* name;
        std::vector<std::string> folders; // made under the temp root
        std::string found;                // relative to bin/, empty for none
    };
    const Layout layouts[] = {
        {"build tree", {"bin/assets"}, "assets"},
        {"installed", {"share/game"}, "../share/game"},
        {"both: the folder beside wins", {"bin/assets", "share/game"}, "assets"},
        {"another game's share folder only", {"share/other"}, ""},
        {"nothing", {}, ""},
    };
    for (const auto& layout : layouts) {
        TempDir root;
        fs::create_directories(root.path() + "/bin");
        for (const auto& f : layout.folders) fs::create_directories(root.path() + "/" + f);
        // The result is compared as text, so an installed package is expected with its
        // "bin/../share/game" part unresolved.
        const std::string expected = layout.found.empty() ? "" : root.path() + "/bin/" + layout.found;
        EXPECT_EQ(Paths::FindPackagedAssets(root.path() + "/bin/", "game"), expected) << layout.name;
        EXPECT_EQ(Paths::FindPackagedAssets(root.path() + "/bin", "game"), expected)
            << layout.name << ", folder without '/'";
    }
    TempDir root;
    // With an empty name the installed path would shrink to share/ itself, which exists here, so
    // testing for a folder alone would wrongly find a package.
    fs::create_directories(root.path() + "/share");
    EXPECT_EQ(Paths::FindPackagedAssets(root.path() + "/bin/", ""), "") << "no name: share/ itself is no package";
}

TEST(PathsTest, TheEnvironmentOverridesThePackageBesideTheTestProgram) {
    const std::string previous = Paths::AssetsPath();
    const char* env = std::getenv("KESTRUNE_ASSETS_DIR");
    // The value is copied at once, because the pointer from getenv may no longer be valid after
    // the environment is changed below.
    const std::string previousEnv = env ? env : "";
    ::unsetenv("KESTRUNE_ASSETS_DIR");
    // Setting an empty path makes the next AssetsPath() search again. It is repeated after each
    // change of the variable, or the earlier answer would stay.
    Paths::SetAssetsPath("");
    // The build copies the package beside every test program.
    const std::string found = Paths::AssetsPath();
    EXPECT_TRUE(found.ends_with("/assets")) << found;
    EXPECT_TRUE(FileExists(found + "/fonts/DejaVuSans.ttf")) << found;

    TempDir other;
    ::setenv("KESTRUNE_ASSETS_DIR", (other.path() + "/").c_str(), 1);
    Paths::SetAssetsPath("");
    // The variable was set with a trailing slash, and the path must come back without it.
    EXPECT_EQ(Paths::AssetsPath(), other.path());
    ::setenv("KESTRUNE_ASSETS_DIR", "", 1);
    Paths::SetAssetsPath("");
    EXPECT_EQ(Paths::AssetsPath(), found) << "an empty value counts as unset";

    // An unset and an empty variable are both restored as unset, which is equivalent here since
    // the check above treats them alike.
    if (previousEnv.empty())
        ::unsetenv("KESTRUNE_ASSETS_DIR");
    else
        ::setenv("KESTRUNE_ASSETS_DIR", previousEnv.c_str(), 1);
    Paths::SetAssetsPath(previous);
}

// ---- log ----

// What reaches stderr: lines that take turns are counted past a few copies, a
// line that comes now and then always shows, and a start prints a bounded amount.
TEST(LogTest, StderrCountsLinesThatTakeTurnsAndCapsAStart) {
    struct Case {
        const char* what;
        int lines;
        std::function<std::string(int)> line;
        // Equal bounds ask for an exact count. 100000 alternating lines print 40, and 20001
        // different ones print 10001, the last of which says that the rest are not shown.
        int printedAtMost, printedAtLeast;
    };
    const std::vector<Case> cases = {
        {"two lines in turn", 100000, [](int i) { return i % 2 ? std::string("dup A") : std::string("dup B"); }, 40,
         40},
        {"a line now and then", 4, [](int) { return std::string("pacing check"); }, 4, 4},
        {"all different", 20001, [](int i) { return "row " + std::to_string(i); }, 10001, 10001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The gate keeps its counts between calls, so each case needs a new one.
        StderrGate gate;
        int printed = 0;
        std::string last;
        for (int i = 0; i < c.lines; ++i) {
            // The gate returns the text to print, or an empty string for a line it holds back.
            const std::string text = gate.Pass(LogType::Error, c.line(i), "");
            if (!text.empty()) last = text;
            printed += !text.empty();
        }
        EXPECT_LE(printed, c.printedAtMost);
        EXPECT_GE(printed, c.printedAtLeast);
        if (c.printedAtMost > 10000) {
            EXPECT_THAT(last, HasSubstr("the rest are not"));
        }
    }
}

TEST(LogTest, AListenerIsNotReenteredButHearsOtherThreads) {
    LogCapture quiet;
    std::mutex m;
    std::vector<std::string> heard;
    std::size_t id = Log::AddListener([&](const std::string& c, const std::string&, LogType) {
        {
            // The lock covers only the push and is released before anything is logged below. Held
            // any longer, it would deadlock: the worker's line enters this listener and waits for
            // the mutex, while this thread waits in join().
            std::lock_guard lock(m);
            heard.push_back(c);
        }
        // Only the first line starts more logging; otherwise the worker's own line would start
        // another worker, and so on.
        if (c != "first") return;
        Log::Info("nested"); // same thread, inside this listener: not delivered to it
        // Joining inside the listener means the worker's line is delivered before "first" is done,
        // which fixes the order checked below.
        std::thread([] { Log::Info("from a worker"); }).join();
    });
    Log::Info("first");
    Log::RemoveListener(id);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "from a worker"}));
    // The other listener (the capture) got all three.
    EXPECT_EQ(quiet.Lines().size(), 3u);
}

TEST(LogTest, ErrorAndExceptionLinesCarryATrace) {
    LogCapture capture;
    Log::Info("info");
    Log::Warning("warn");
    Log::Error("err");
    Log::Exception("ex");
    Log::Exception("ex given", "given trace");
    auto lines = capture.Lines();
    // This stops the test if a line is missing, as the indexing below would otherwise run past the
    // end.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(lines[0].stackTrace.empty());
    EXPECT_TRUE(lines[1].stackTrace.empty());
    EXPECT_FALSE(lines[2].stackTrace.empty());
    EXPECT_FALSE(lines[3].stackTrace.empty());
    EXPECT_EQ(lines[4].stackTrace, "given trace");
    EXPECT_EQ(lines[3].type, LogType::Exception);
}

// ---- main thread ----

TEST(MainThreadTest, AFailingItemIsLoggedAndTheRestStillRun) {
    LogCapture capture;
    // Items left in this thread's queue by an earlier test would upset the counts from Drain().
    MainThread::Clear();
    std::vector<int> ran;
    // A worker posts through the queue it was handed, not through its own context.
    std::thread([&, queue = MainThread::Here()] {
        // `ran` needs no lock: the worker only posts, and the items themselves run on the test's
        // thread during Drain(), after the join.
        queue.Post([&] { ran.push_back(1); });
        queue.Post([] { throw std::runtime_error("posted work broke"); });
        queue.Post([&] {
            ran.push_back(3);
            MainThread::Post([&] { ran.push_back(4); }); // waits for the next drain
        });
        MainThread::Post([&] { ran.push_back(99); }); // the worker's own queue, drained by nobody
    }).join();
    // The item that throws counts as run, so the first drain gives 3 although `ran` gained only
    // two entries.
    EXPECT_EQ(MainThread::Drain(), 3);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    // The item posted during the first drain runs only now. Because a drain does not pick up new
    // work, an item that posts itself again cannot keep it going for ever.
    EXPECT_EQ(MainThread::Drain(), 1);
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
    ASSERT_EQ(capture.OfType(LogType::Exception).size(), 1u);
    EXPECT_THAT(capture.OfType(LogType::Exception)[0].text, HasSubstr("posted work broke"));
}

} // namespace
} // namespace Kestrune::Engine::Testing
