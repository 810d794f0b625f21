// Data files under hostile conditions: links out of the folder, pipes, endless
// devices, oversized files, damaged copies, stale temp files, out-of-range values
// and a folder that cannot be written.
#include "EngineFixture.h"

#include "engine/platform/Files.h"
#include "support/Files.h"

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>

namespace Kestrune::Engine::Testing {
namespace {

using Kestrune::Testing::ReadBytes;
using Kestrune::Testing::WriteBytes;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

bool IsLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

/// Something that is not a plain file of the data folder, put at a name.
struct Trap {
    const char* what;
    std::function<void(const std::string& at, const std::string& outside)> make;
};

const std::vector<Trap>& Traps() {
    static const std::vector<Trap> traps = {
        {"a link to a file outside",
         [](const std::string& at, const std::string& outside) { fs::create_symlink(outside, at); }},
        {"a pipe", [](const std::string& at, const std::string&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
        {"a link to an endless device",
         [](const std::string& at, const std::string&) { fs::create_symlink("/dev/zero", at); }},
        {"a folder", [](const std::string& at, const std::string&) { fs::create_directory(at); }},
    };
    return traps;
}

class DataFilesTest : public EngineTest {
protected:
    TempDir elsewhere;
    std::string outside() const { return elsewhere.path() + "/precious.txt"; }
    void SetUp() override {
        EngineTest::SetUp();
        WriteBytes(outside(), "not the app's");
        SaveHealth::Reset();
    }
    std::string At(const std::string& name) const { return data.path() + "/" + name; }
};

// Every read and write of a data file refuses what is not a plain file: nothing
// is read from, written to or appended to through it, and nothing blocks.
TEST_F(DataFilesTest, NoReadOrWriteGoesThroughSomethingThatIsNotAPlainFile) {
    for (const Trap& trap : Traps()) {
        SCOPED_TRACE(trap.what);
        fs::remove_all(data.path());
        fs::create_directories(data.path());
        const std::string file = At("file"), backup = At("file.bak"), log = At("log");

        trap.make(file, outside());
        ReadStatus status = ReadStatus::Ok;
        EXPECT_FALSE(ReadDataFile(file, 1024, &status));
        EXPECT_EQ(status, ReadStatus::NotRegular);
        std::string why;
        trap.make(log, outside());
        EXPECT_FALSE(AppendToFile(log, "line\n", &why));
        EXPECT_FALSE(why.empty());
        fs::remove_all(file);

        // The backup is the in-place target of the next replacement.
        WriteBytes(file, "old");
        trap.make(backup, outside());
        EXPECT_TRUE(ReplaceFileKeepingBackup(file, backup, "new"));
        EXPECT_EQ(ReadDataFile(file, 1024).value_or("<none>"), "new");
        if (!fs::is_directory(backup)) {
            EXPECT_EQ(ReadDataFile(backup, 1024).value_or("<none>"), "old");
        }

        // The file itself.
        fs::remove_all(file);
        trap.make(file, outside());
        if (fs::is_directory(file)) {
            EXPECT_FALSE(WriteFileAtomic(file, "new"));
        } else {
            EXPECT_TRUE(WriteFileAtomic(file, "new"));
            EXPECT_EQ(ReadDataFile(file, 1024).value_or("<none>"), "new");
        }
        EXPECT_EQ(ReadBytes(outside()), "not the app's");
    }
}

// A folder of the data folder that is a link, at any depth, is never gone
// through: it is kept aside, and reads and writes stay inside the data folder.
TEST_F(DataFilesTest, AFolderThatIsALinkIsKeptAsideAndNeverGoneThrough) {
    struct Writer {
        const char* what;
        std::function<bool(const std::string&)> write;
    };
    const std::vector<Writer> writers = {
        {"atomic write", [](const std::string& f) { return WriteFileAtomic(f, "new"); }},
        {"replace with a backup", [](const std::string& f) { return ReplaceFileKeepingBackup(f, f + ".bak", "new"); }},
        {"append", [](const std::string& f) { return AppendToFile(f, "new"); }},
    };
    for (const std::string link : {"sub", "a/b/c"}) {
        for (const Writer& w : writers) {
            SCOPED_TRACE(link + ", " + w.what);
            fs::remove_all(data.path());
            fs::create_directories(fs::path(At(link)).parent_path());
            fs::create_symlink(elsewhere.path(), At(link));
            WriteBytes(elsewhere.path() + "/file", "outside");
            const std::string file = At(link + "/file");

            ReadStatus status = ReadStatus::Ok;
            EXPECT_FALSE(ReadDataFile(file, 1024, &status)) << "nothing is read through the link";
            EXPECT_EQ(status, ReadStatus::Missing);
            EXPECT_TRUE(IsLink(At(link + ".corrupt"))) << "the link is kept aside";
            fs::remove(At(link + ".corrupt"));
            fs::create_symlink(elsewhere.path(), At(link));

            ASSERT_TRUE(CreateDirectories(DirectoryOf(file)));
            EXPECT_TRUE(w.write(file));
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(At(link))));
            EXPECT_EQ(ReadDataFile(file, 1024).value_or("<none>"), "new");
            EXPECT_EQ(ReadBytes(elsewhere.path() + "/file"), "outside");
            EXPECT_EQ(ReadBytes(outside()), "not the app's");
            EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.path()), fs::directory_iterator{}), 2);
        }
    }
}

TEST_F(DataFilesTest, ReadsAreCappedAndTellWhyTheyGaveNothing) {
    WriteBytes(At("big"), std::string(5000, 'x'));
    WriteBytes(At("fits"), std::string(4096, 'x'));
    fs::create_symlink(At("fits"), At("link"));
    struct Case {
        std::string path;
        std::size_t cap;
        bool follow;
        ReadStatus status;
    };
    const std::vector<Case> cases = {
        {At("big"), 4096, false, ReadStatus::TooLarge},    {At("fits"), 4096, false, ReadStatus::Ok},
        {At("missing"), 4096, false, ReadStatus::Missing}, {At("link"), 4096, false, ReadStatus::NotRegular},
        {At("link"), 4096, true, ReadStatus::Ok},          // packaged files and fonts may be links
        {"/dev/zero", 4096, true, ReadStatus::NotRegular}, // an endless device is not read to its end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ReadStatus status = ReadStatus::Failed;
        auto text = c.follow ? ReadFile(c.path, c.cap, &status) : ReadDataFile(c.path, c.cap, &status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(text.has_value(), c.status == ReadStatus::Ok);
    }
}

/// Sweeps the folder's temps in the middle of a save, as a second environment
/// starting on the folder would.
class SweepWhileWriting : public FileOps {
public:
    explicit SweepWhileWriting(std::string path) : _path(std::move(path)) {}
    bool Write(int fd, std::string_view bytes) override {
        swept += RemoveStaleTemps(_path);
        return FileOps::Write(fd, bytes);
    }
    int swept = 0;

private:
    std::string _path;
};

// Temp files of a killed save go at the next load, whatever PID their names
// carry (PIDs are reused; PID 1 always runs); only a save in flight keeps its own.
TEST_F(DataFilesTest, StaleTempsAreRemovedButNotOneBeingWritten) {
    const std::string path = At("prefs.json");
    const std::string dead = path + ".tmp999999999_0", live = path + ".tmp" + std::to_string(::getppid()) + "_3";
    const std::string init = path + ".tmp1_0", odd = path + ".tmpjunk", other = At("other.json.tmp1_0");
    for (const auto& p : {dead, live, init, odd, other}) WriteBytes(p, "x");
    fs::create_symlink(outside(), path + ".tmp999999998_1");
    EXPECT_EQ(RemoveStaleTemps(path), 5);
    for (const auto& p : {dead, live, init, odd}) EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_FALSE(IsLink(path + ".tmp999999998_1"));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(ReadBytes(outside()), "not the app's");

    SweepWhileWriting sweep(path);
    EXPECT_TRUE(WriteFileAtomic(path, "saved", sweep));
    EXPECT_EQ(sweep.swept, 0) << "the save's own temp stays";
    EXPECT_EQ(ReadBytes(path), "saved");
}

// ---- prefs ----

TEST_F(DataFilesTest, PrefsThatAreNotAPlainFileAreKeptAsideWithoutBlocking) {
    for (const Trap& trap : Traps()) {
        SCOPED_TRACE(trap.what);
        fs::remove_all(data.path());
        fs::create_directories(data.path());
        trap.make(Prefs::FilePath(), outside());
        Prefs::Reload();
        EXPECT_EQ(Prefs::GetInt("BestPoint", -1), -1);
        EXPECT_TRUE(PathExists(Prefs::FilePath() + ".corrupt"));
        Prefs::SetInt("BestPoint", 7);
        ASSERT_TRUE(Prefs::Save());
        Prefs::Reload();
        EXPECT_EQ(Prefs::GetInt("BestPoint", -1), 7);
        EXPECT_EQ(ReadBytes(outside()), "not the app's");
    }
}

TEST_F(DataFilesTest, PrefsKeepABackupAndNumberEveryKeptAsideCopy) {
    const std::string path = Prefs::FilePath();
    Prefs::SetInt("BestPoint", 40);
    ASSERT_TRUE(Prefs::Save());
    Prefs::SetInt("BestPoint", 41);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(ReadBytes(path + ".bak"), R"({"BestPoint":40})");

    // One damaged file loses nothing: the backup serves and the file is kept aside.
    WriteBytes(path, "{\"BestPoint\": 4");
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("BestPoint", 0), 40);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(ReadBytes(path + ".corrupt"), "{\"BestPoint\": 4");

    // A second damaged file does not replace the first kept copy.
    WriteBytes(path, "garbage two");
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("BestPoint", 0), 40);
    EXPECT_EQ(ReadBytes(path + ".corrupt"), "{\"BestPoint\": 4");
    EXPECT_EQ(ReadBytes(path + ".corrupt.2"), "garbage two");

    // Both damaged: both kept aside, the prefs start empty.
    WriteBytes(path, "bad main");
    WriteBytes(path + ".bak", "bad backup");
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("BestPoint", -1), -1);
    EXPECT_EQ(ReadBytes(path + ".corrupt.3"), "bad main");
    EXPECT_EQ(ReadBytes(path + ".bak.corrupt"), "bad backup");
}

TEST_F(DataFilesTest, IntegersOutsideTheIntRangeReadAsTheDefaultWithOneWarning) {
    struct Case {
        const char* stored;
        int expected;
    };
    const Case cases[] = {
        {"5000000000", 9},       {"-5000000000", 9},       {"18446744073709551615", 9},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteBytes(Prefs::FilePath(), std::string(R"({"BestPoint":)") + c.stored + "}");
        Prefs::Reload();
        const auto before = log.OfType(LogType::Warning).size();
        EXPECT_EQ(Prefs::GetInt("BestPoint", 9), c.expected);
        EXPECT_EQ(Prefs::GetInt("BestPoint", 9), c.expected);
        EXPECT_EQ(log.OfType(LogType::Warning).size() - before, c.expected == 9 ? 1u : 0u);
    }
}

// A folder that cannot be written: the frame loop tries again every few seconds,
// not every frame, with one error line for the whole run of failures.
TEST_F(DataFilesTest, AFailingPrefsSaveBacksOffWithOneErrorLine) {
    TempDir gone;
    const std::string folder = gone.path() + "/data";
    fs::create_directories(folder);
    Paths::SetPersistentDataPath(folder);
    Prefs::Reload();
    Prefs::SetInt("BestPoint", 3);
    fs::remove_all(folder);
    WriteBytes(folder, "a file where the folder was");

    Run(600); // ten seconds of frames, far less real time
    EXPECT_EQ(log.OfType(LogType::Error).size(), 2u) << "the prefs' line and the one save-health line";
    EXPECT_EQ(SaveHealth::Failures(), 1);
    EXPECT_TRUE(Prefs::IsDirty());
    EXPECT_THAT(log.OfType(LogType::Error)[1].text, HasSubstr("NOT being saved"));

    fs::remove(folder);
    fs::create_directories(folder);
    EXPECT_TRUE(Prefs::Save());
    EXPECT_FALSE(Prefs::IsDirty());
    Paths::SetPersistentDataPath(data.path());
}

} // namespace
} // namespace Kestrune::Engine::Testing
