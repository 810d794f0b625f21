// Crash safety of the profile file, tested the way durable stores test themselves:
// a file layer that fails, writes short or "crashes" at each step of a save in
// turn, optionally followed by a power cut that loses whatever was not flushed.
// After a restart the profile must be exactly the one before the save or the one
// after it.
#include "DataTestSupport.h"

#include "framework/core/User.h"
#include "framework/util/ExtensionMethod.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>

namespace {

using namespace Kestrune;
using Core::User;
using DataTesting::ReadAll;
using DataTesting::WriteBytes;
namespace EM = Kestrune::Util::ExtensionMethod;

struct SimulatedCrash {};

enum class Fault {
    Fail,        // the step reports failure
    ShortWrite,  // a write stores half of its bytes and fails (a full disk)
    CrashBefore, // the process dies as the step starts
    CrashAfter,  // the process dies right after the step
    TornCrash,   // a write stores half of its bytes, then the process dies
};

const char* Name(Fault f) {
    switch (f) {
    case Fault::Fail: return "fail";
    case Fault::ShortWrite: return "short write";
    case Fault::CrashBefore: return "crash before";
    case Fault::CrashAfter: return "crash after";
    case Fault::TornCrash: return "torn write + crash";
    }
    return "?";
}

class FaultOps : public Engine::FileOps {
public:
    /// `canExchange` false: the file system refuses to swap two names, as some do.
    FaultOps(int faultAt, Fault fault, bool canExchange = true)
        : _faultAt(faultAt), _fault(fault), _canExchange(canExchange) {}

    /// True once the faulted step was reached.
    bool fired = false;

    int Open(const std::string& path) override {
        const Fault* f = Next();
        if (Fails(f)) return errno = EIO, -1;
        CrashIfBefore(f);
        int fd = Engine::FileOps::Open(path);
        if (fd >= 0) {
            _paths[fd] = path;
            _unsynced.insert(path);
        }
        CrashIfAfter(f);
        return fd;
    }

    int OpenExisting(const std::string& path) override {
        const Fault* f = Next();
        if (Fails(f)) return errno = EIO, -1;
        CrashIfBefore(f);
        int fd = Engine::FileOps::OpenExisting(path);
        if (fd >= 0) {
            _paths[fd] = path;
            _unsynced.insert(path);
        }
        CrashIfAfter(f);
        return fd;
    }

    bool SetSize(int fd, std::size_t size) override {
        const Fault* f = Next();
        if (Fails(f)) return errno = EIO, false;
        CrashIfBefore(f);
        bool ok = Engine::FileOps::SetSize(fd, size);
        CrashIfAfter(f);
        return ok;
    }

    bool Exchange(const std::string& a, const std::string& b) override {
        const Fault* f = Next();
        if (Fails(f)) return errno = EIO, false;
        CrashIfBefore(f);
        bool ok = _canExchange ? Engine::FileOps::Exchange(a, b) : (errno = EINVAL, false);
        if (ok) {
            _renames.push_back(Pending{a, b, std::nullopt, true});
            const bool aUnsynced = _unsynced.erase(a) > 0, bUnsynced = _unsynced.erase(b) > 0;
            if (aUnsynced) _unsynced.insert(b);
            if (bUnsynced) _unsynced.insert(a);
        }
        CrashIfAfter(f);
        return ok;
    }

    bool Write(int fd, std::string_view bytes) override {
        const Fault* f = Next();
        if (f && (*f == Fault::ShortWrite || *f == Fault::TornCrash)) {
            Engine::FileOps::Write(fd, bytes.substr(0, bytes.size() / 2));
            if (*f == Fault::TornCrash) Crash();
            return errno = ENOSPC, false;
        }
        if (Fails(f)) return errno = EIO, false;
        CrashIfBefore(f);
        bool ok = Engine::FileOps::Write(fd, bytes);
        CrashIfAfter(f);
        return ok;
    }

    bool Sync(int fd) override {
        const Fault* f = Next();
        if (Fails(f)) return errno = EIO, false;
        CrashIfBefore(f);
        bool ok = Engine::FileOps::Sync(fd);
        if (ok) _unsynced.erase(_paths[fd]);
        CrashIfAfter(f);
        return ok;
    }

    bool Close(int fd) override {
        const Fault* f = Next();
        if (Fails(f)) return errno = EIO, false;
        CrashIfBefore(f);
        bool ok = Engine::FileOps::Close(fd);
        _paths.erase(fd);
        CrashIfAfter(f);
        return ok;
    }

    bool Rename(const std::string& from, const std::string& to) override {
        const Fault* f = Next();
        if (Fails(f)) return errno = EIO, false;
        CrashIfBefore(f);
        Pending pending{from, to, Engine::ReadFile(to)};
        bool ok = Engine::FileOps::Rename(from, to);
        if (ok) {
            _renames.push_back(std::move(pending));
            if (_unsynced.erase(from)) _unsynced.insert(to);
        }
        CrashIfAfter(f);
        return ok;
    }

    bool SyncDirectory(const std::string& dir) override {
        const Fault* f = Next();
        if (Fails(f)) return errno = EIO, false;
        CrashIfBefore(f);
        bool ok = Engine::FileOps::SyncDirectory(dir);
        if (ok) _renames.clear();
        CrashIfAfter(f);
        return ok;
    }

    /// What a power cut after the crash loses: file data that was never flushed is
    /// torn, and renames that no directory flush made durable are undone.
    void CutPower() {
        for (const auto& path : _unsynced) {
            if (auto content = Engine::ReadFile(path)) WriteBytes(path, content->substr(0, content->size() / 2));
        }
        for (auto it = _renames.rbegin(); it != _renames.rend(); ++it) {
            if (it->exchange) {
                ASSERT_TRUE(Engine::FileOps::Exchange(it->to, it->from));
                continue;
            }
            std::filesystem::rename(it->to, it->from);
            if (it->oldTo) WriteBytes(it->to, *it->oldTo);
        }
    }

private:
    struct Pending {
        std::string from, to;
        std::optional<std::string> oldTo;
        bool exchange = false;
    };

    // Counts the step; the fault to apply to it, or null.
    const Fault* Next() {
        if (++_step != _faultAt) return nullptr;
        fired = true;
        return &_fault;
    }
    static bool Fails(const Fault* f) { return f && (*f == Fault::Fail || *f == Fault::ShortWrite); }
    void CrashIfBefore(const Fault* f) {
        if (f && (*f == Fault::CrashBefore || *f == Fault::TornCrash)) Crash();
    }
    void CrashIfAfter(const Fault* f) {
        if (f && *f == Fault::CrashAfter) Crash();
    }
    [[noreturn]] void Crash() {
        for (auto& [fd, path] : _paths) ::close(fd);
        _paths.clear();
        throw SimulatedCrash{};
    }

    int _step = 0;
    int _faultAt;
    Fault _fault;
    bool _canExchange;
    std::map<int, std::string> _paths;
    std::set<std::string> _unsynced;
    std::vector<Pending> _renames;
};

const Engine::DateTime kT0 = Engine::DateTime::FromParts(2022, 1, 2, 9, 0, 0);
const Engine::DateTime kT1 = kT0.AddSeconds(60);
const Engine::DateTime kT2 = kT0.AddSeconds(120);

class ProfileCrashTest : public ::testing::Test {
protected:
    void TearDown() override {
        User::SetFileOpsForTests(nullptr);
        User::ResetForTests();
    }

    std::string ProfilePath() const { return Engine::Paths::PersistentDataPath() + "/VQBzAGUAcgBEAGEAdABhAA=="; }
    std::string StoredJson() const { return EM::DecodeFromBase64(ReadAll(ProfilePath())); }

    // A fresh folder holding the "old" profile (stage 5, saved at T1), loaded, with
    // the change to the "new" one (stage 6) made and not yet saved.
    std::string PrepareOld(const std::string& folder) {
        std::filesystem::create_directories(folder);
        Engine::Paths::SetPersistentDataPath(folder);
        User::ResetForTests();
        clock.Set(kT0);
        User::Init();
        User::SetStage(5);
        clock.Set(kT1);
        User::Save();
        const std::string old = StoredJson();
        User::SetStage(6);
        clock.Set(kT2);
        return old;
    }

    DataTesting::TempDir dir;
    DataTesting::FixedNow clock{kT0};
    DataTesting::LogCapture log;
};

// The paths a save can take, each faulted at every one of its steps.
struct SavePath {
    const char* name;
    bool hasBackup;   // a backup from an earlier save exists
    bool canExchange; // the file system can swap two names at once
    int steps;
    bool mainIntact; // the profile file is whole at every step, crash or not
};

const SavePath kSavePaths[] = {
    // open the backup, write over it, set its size, sync, close, swap it with the
    // profile, folder sync
    {"backup rewritten in place", true, true, 7, true},
    // the backup fails to open; then open a temp file, write, sync, close, rename the
    // profile to the backup, rename the temp file, folder sync: the profile is
    // missing between the two renames
    {"first save with a backup", false, true, 8, false},
    // the five in-place steps, the refused swap, then the seven above
    {"file system without exchange", true, false, 13, false},
};

TEST_F(ProfileCrashTest, EveryFaultAtEveryStepLeavesTheOldOrTheNewProfile) {
    PrepareOld(dir / "reference");
    User::Save();
    const std::string newJson = StoredJson();
    ASSERT_NE(newJson.find("\"stage\":6"), std::string::npos);

    int run = 0;
    for (const SavePath& path : kSavePaths) {
        for (Fault fault : {Fault::Fail, Fault::ShortWrite, Fault::CrashBefore, Fault::CrashAfter, Fault::TornCrash}) {
            const bool crashes = fault != Fault::Fail && fault != Fault::ShortWrite;
            for (bool powerCut : {false, true}) {
                if (powerCut && !crashes) continue;
                int steps = 0;
                for (int faultAt = 1; faultAt < 50; ++faultAt) {
                    SCOPED_TRACE(std::string(path.name) + ": " + Name(fault) + (powerCut ? " + power cut" : "") +
                                 " at step " + std::to_string(faultAt));
                    const std::string oldJson = PrepareOld(dir / ("run" + std::to_string(run++)));
                    if (!path.hasBackup) std::filesystem::remove(ProfilePath() + ".bak");
                    FaultOps ops(faultAt, fault, path.canExchange);
                    User::SetFileOpsForTests(&ops);
                    bool crashed = false;
                    try {
                        User::Save();
                    } catch (const SimulatedCrash&) {
                        crashed = true;
                    }
                    User::SetFileOpsForTests(nullptr);
                    if (!ops.fired) {
                        // Every step has had its fault: this save ran to the end.
                        EXPECT_EQ(StoredJson(), newJson);
                        EXPECT_EQ(EM::DecodeFromBase64(ReadAll(ProfilePath() + ".bak")), oldJson);
                        steps = faultAt - 1;
                        break;
                    }
                    EXPECT_EQ(crashed, crashes);
                    if (powerCut) ops.CutPower();
                    if (path.mainIntact) {
                        const std::string now = StoredJson();
                        EXPECT_TRUE(now == oldJson || now == newJson) << now;
                    }
                    if (!crashed) {
                        // A reported failure leaves the old file or (a failed folder flush
                        // after the rename) the new one, and keeps the change pending.
                        const std::string now = StoredJson();
                        EXPECT_TRUE(now == oldJson || now == newJson) << now;
                        User::Save();
                        EXPECT_EQ(StoredJson(), newJson);
                        continue;
                    }
                    User::ResetForTests(); // the restart
                    User::Init();
                    const std::string reloaded = StoredJson();
                    EXPECT_TRUE(reloaded == oldJson || reloaded == newJson) << reloaded;
                    EXPECT_EQ(User::Stage(), reloaded == newJson ? 6 : 5);
                    // Nothing the crash left behind stays, and nothing was set aside.
                    for (const auto& entry : std::filesystem::directory_iterator(Engine::Paths::PersistentDataPath())) {
                        const std::string name = entry.path().filename().string();
                        EXPECT_TRUE(name == "VQBzAGUAcgBEAGEAdABhAA==" || name == "VQBzAGUAcgBEAGEAdABhAA==.bak" ||
                                    name == ".lock")
                            << name;
                    }
                }
                EXPECT_EQ(steps, path.steps);
            }
        }
    }
}

} // namespace
