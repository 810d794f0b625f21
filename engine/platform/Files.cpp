#include "engine/platform/Files.h"

#include "engine/platform/FolderHandle.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"
#include "engine/platform/web/WebStorage.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

namespace Kestrune::Engine {

namespace {

// O_NONBLOCK: opening a pipe or a device must not wait; fstat then tells the kind.
// For a regular file the flag changes nothing.
constexpr int kDataOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

/// Keeps `fd` only when it is a regular file; otherwise closes it, sets errno and
/// gives -1.
int RegularOnly(int fd) {
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
    ::close(fd);
    errno = EINVAL;
    return -1;
}

/// `flags` for the file `path`, opened inside its folder (see FolderHandle); -1
/// with errno set when the folder or the file cannot be had.
int OpenInFolder(const std::string& path, int flags, mode_t mode = 0) {
    const FolderHandle dir = FolderHandle::OpenParentOf(path);
    if (!dir) return -1;
    return ::openat(dir.fd(), dir.name().c_str(), flags, mode);
}

int UnlinkInFolder(const std::string& path) {
    const FolderHandle dir = FolderHandle::OpenParentOf(path);
    if (!dir) return -1;
    return ::unlinkat(dir.fd(), dir.name().c_str(), 0);
}

} // namespace

int FileOps::Open(const std::string& path) {
    const FolderHandle dir = FolderHandle::OpenParentOf(path);
    if (!dir) return -1;
    const char* name = dir.name().c_str();
    // O_EXCL: the file is one this call made, never something already there.
    int fd = ::openat(dir.fd(), name, O_WRONLY | O_CREAT | O_EXCL | kDataOpenFlags, 0644);
    if (fd < 0 && errno == EEXIST && ::unlinkat(dir.fd(), name, 0) == 0)
        fd = ::openat(dir.fd(), name, O_WRONLY | O_CREAT | O_EXCL | kDataOpenFlags, 0644);
    return RegularOnly(fd);
}

bool FileOps::Write(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// fdatasync: the data and the size a reader needs, without the timestamps fsync
// would also write out.
bool FileOps::Sync(int fd) { return ::fdatasync(fd) == 0; }
bool FileOps::Close(int fd) { return ::close(fd) == 0; }
bool FileOps::Rename(const std::string& from, const std::string& to) {
    const FolderHandle a = FolderHandle::OpenParentOf(from), b = FolderHandle::OpenParentOf(to);
    return a && b && ::renameat(a.fd(), a.name().c_str(), b.fd(), b.name().c_str()) == 0;
}

bool FileOps::SyncDirectory(const std::string& dir) {
    const FolderHandle folder = FolderHandle::Open(dir);
    if (!folder) return false;
    bool ok = ::fsync(folder.fd()) == 0;
#ifdef __EMSCRIPTEN__
    // In a page the folder lives in memory until it is written back to IndexedDB:
    // the replacement is complete here, so the write-back may take it.
    if (ok) WebStorage::NoteCommitted(dir);
#endif
    return ok;
}

int FileOps::OpenExisting(const std::string& path) {
    return RegularOnly(OpenInFolder(path, O_WRONLY | kDataOpenFlags));
}

bool FileOps::SetSize(int fd, std::size_t size) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if (static_cast<std::size_t>(st.st_size) == size) return true;
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

bool FileOps::Exchange(const std::string& a, const std::string& b) {
#if defined(__linux__) && defined(SYS_renameat2)
    // The raw call: C libraries have wrapped it only recently (bionic from API 30).
    constexpr unsigned kRenameExchange = 1u << 1;
    const FolderHandle da = FolderHandle::OpenParentOf(a), db = FolderHandle::OpenParentOf(b);
    if (!da || !db) return false;
    return ::syscall(SYS_renameat2, da.fd(), da.name().c_str(), db.fd(), db.name().c_str(), kRenameExchange) == 0;
#else
    (void)a;
    (void)b;
    errno = ENOSYS;
    return false;
#endif
}

FileOps& FileOps::Real() {
    // Never destroyed: services that live in static storage write their last
    // lines (and the analytics their day's counts) while the process ends.
    static FileOps* ops = new FileOps();
    return *ops;
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

namespace {

/// Where a failure goes: a log line, or the caller's text when it reports itself.
struct ErrorSink {
    std::string* quiet = nullptr;
};

bool Failed(const ErrorSink& sink, const std::string& path, const char* step, int err) {
    std::string text = std::string(step) + " failed for " + path + ": " + std::strerror(err);
    if (sink.quiet)
        *sink.quiet = std::move(text);
    else
        Log::Error("[Files.WriteFileAtomic] " + text);
    return false;
}

void WarnUnsyncedDirectory(const std::string& dir) {
    // The new content is in place; only its durability across a power cut is in doubt.
    Log::Warning("[Files.WriteFileAtomic] directory sync failed for " + dir);
}

/// The temp files this process is writing now: the only ones a sweep must leave.
/// (No other copy of the game writes in a folder this one holds: see ClaimFolder.)
class InFlight {
public:
    explicit InFlight(std::string temp) : _temp(std::move(temp)) {
        std::lock_guard lock(Mutex());
        Names().insert(_temp);
    }
    ~InFlight() {
        std::lock_guard lock(Mutex());
        Names().erase(_temp);
    }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
    static bool Contains(const std::string& temp) {
        std::lock_guard lock(Mutex());
        return Names().contains(temp);
    }

private:
    // Never destroyed, as FileOps::Real: writes go on while the process ends.
    static std::mutex& Mutex() {
        static std::mutex* mutex = new std::mutex();
        return *mutex;
    }
    static std::set<std::string>& Names() {
        static std::set<std::string>* names = new std::set<std::string>();
        return *names;
    }
    std::string _temp;
};

// Write a temp file in the same folder, flush it and rename it over `path`; with a
// `backup`, the file it replaces is renamed to that name first.
bool ReplaceThroughTemp(const std::string& path, const std::string* backup, std::string_view bytes, FileOps& ops,
                        const ErrorSink& sink) {
    static std::atomic<unsigned> counter{0};
    const std::string temp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    const InFlight inFlight(temp);
    auto fail = [&](const char* step, int fd) {
        int err = errno;
        if (fd >= 0) ops.Close(fd);
        UnlinkInFolder(temp);
        return Failed(sink, path, step, err);
    };
    int fd = ops.Open(temp);
    if (fd < 0) return fail("open", -1);
    if (!ops.Write(fd, bytes)) return fail("write", fd);
    if (!ops.Sync(fd)) return fail("sync", fd);
    if (!ops.Close(fd)) return fail("close", -1);
    bool backedUp = false;
    if (backup && FileExists(path)) {
        backedUp = ops.Rename(path, *backup);
        if (!backedUp) Log::Warning("[Files.WriteFileAtomic] could not keep " + path + " as " + *backup);
    }
    if (!ops.Rename(temp, path)) {
        int err = errno;
        if (backedUp) ops.Rename(*backup, path);
        errno = err;
        return fail("rename", -1);
    }
    if (!ops.SyncDirectory(DirectoryOf(path))) WarnUnsyncedDirectory(DirectoryOf(path));
    return true;
}

} // namespace

namespace {

bool ReplaceKeepingBackup(const std::string& path, const std::string& backup, std::string_view bytes, FileOps& ops,
                          const ErrorSink& sink) {
    // Only while `path` holds a good copy may the backup be overwritten; without it
    // the backup may be the one copy left.
    if (!ops.exchangeUnsupported && FileExists(path)) {
        const int fd = ops.OpenExisting(backup);
        if (fd >= 0) {
            auto fail = [&](const char* step, int openFd) {
                int err = errno;
                if (openFd >= 0) ops.Close(openFd);
                return Failed(sink, path, step, err);
            };
            if (!ops.Write(fd, bytes)) return fail("write", fd);
            if (!ops.SetSize(fd, bytes.size())) return fail("resize", fd);
            if (!ops.Sync(fd)) return fail("sync", fd);
            if (!ops.Close(fd)) return fail("close", -1);
            if (ops.Exchange(backup, path)) {
                if (!ops.SyncDirectory(DirectoryOf(path))) WarnUnsyncedDirectory(DirectoryOf(path));
                return true;
            }
            if (errno != EINVAL && errno != ENOSYS) return fail("exchange", -1);
            ops.exchangeUnsupported = true;
            Log::Warning("[Files.WriteFileAtomic] this file system cannot swap two names at once; using temp files");
        }
        // No backup yet (or it cannot be opened): the temp-file path makes one.
    }
    return ReplaceThroughTemp(path, &backup, bytes, ops, sink);
}

} // namespace

bool WriteFileAtomic(const std::string& path, std::string_view bytes, FileOps& ops) {
    return ReplaceThroughTemp(path, nullptr, bytes, ops, ErrorSink{});
}

bool ReplaceFileKeepingBackup(const std::string& path, const std::string& backup, std::string_view bytes,
                              FileOps& ops) {
    return ReplaceKeepingBackup(path, backup, bytes, ops, ErrorSink{});
}

bool WriteFileAtomicQuiet(const std::string& path, std::string_view bytes, std::string& error, FileOps& ops) {
    return ReplaceThroughTemp(path, nullptr, bytes, ops, ErrorSink{&error});
}

bool ReplaceFileKeepingBackupQuiet(const std::string& path, const std::string& backup, std::string_view bytes,
                                   std::string& error, FileOps& ops) {
    return ReplaceKeepingBackup(path, backup, bytes, ops, ErrorSink{&error});
}

namespace {

std::optional<std::string> ReadOpened(int fd, std::size_t maxBytes, ReadStatus* status) {
    auto give = [&](ReadStatus st) -> std::optional<std::string> {
        if (status) *status = st;
        ::close(fd);
        return std::nullopt;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return give(ReadStatus::Failed);
    if (!S_ISREG(st.st_mode)) return give(ReadStatus::NotRegular);
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return give(ReadStatus::TooLarge);
    // The size is a hint (the file may grow while it is read); the cap is the rule.
    std::string out(std::max<std::size_t>(static_cast<std::size_t>(st.st_size), 4096) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (got > maxBytes) break;
            out.resize(std::min(out.size() * 2, maxBytes + 1));
        }
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return give(ReadStatus::Failed);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > maxBytes) return give(ReadStatus::TooLarge);
    ::close(fd);
    out.resize(got);
    if (status) *status = ReadStatus::Ok;
    return out;
}

std::optional<std::string> ReadWithFlags(const std::string& path, int flags, std::size_t maxBytes, ReadStatus* status) {
    // A data file is found inside its folder, never through a link at any depth.
    const int fd = (flags & O_NOFOLLOW) != 0 ? OpenInFolder(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags)
                                             : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags);
    if (fd < 0) {
        // ENOTDIR: a part of the path is a file, so nothing can be at the name either.
        if (status)
            *status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing
                      : errno == ELOOP                    ? ReadStatus::NotRegular
                                                          : ReadStatus::Failed;
        return std::nullopt;
    }
    return ReadOpened(fd, maxBytes, status);
}

} // namespace

std::optional<std::string> ReadFile(const std::string& path, std::size_t maxBytes, ReadStatus* status) {
    return ReadWithFlags(path, 0, maxBytes, status);
}

std::optional<std::string> ReadDataFile(const std::string& path, std::size_t maxBytes, ReadStatus* status) {
    return ReadWithFlags(path, O_NOFOLLOW, maxBytes, status);
}

bool AppendToFile(const std::string& path, std::string_view bytes, std::string* error) {
    auto fail = [&](int err) {
        if (error) *error = std::strerror(err);
        return false;
    };
    const int fd = RegularOnly(OpenInFolder(path, O_WRONLY | O_CREAT | O_APPEND | kDataOpenFlags, 0644));
    if (fd < 0) return fail(errno);
    struct stat st {};
    const off_t before = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    std::size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Half a batch would leave a broken last line in front of the next one.
    if (err != 0 && done > 0 && before >= 0) [[maybe_unused]]
        int ignored = ::ftruncate(fd, before);
    if (::close(fd) != 0 && err == 0) err = errno;
    return err == 0 ? true : fail(err);
}

int OpenForAppend(const std::string& path) {
    return RegularOnly(OpenInFolder(path, O_WRONLY | O_CREAT | O_APPEND | kDataOpenFlags, 0644));
}

int RemoveStaleTemps(const std::string& path) {
    const FolderHandle folder = FolderHandle::OpenParentOf(path);
    if (!folder) return 0;
    const std::string prefix = folder.name() + ".tmp";
    const int listFd = ::dup(folder.fd());
    DIR* d = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!d) {
        if (listFd >= 0) ::close(listFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.rfind(prefix, 0) != 0) continue;
        // A PID in the name proves nothing (PIDs are reused, and PID 1 always
        // runs); only this process's own writes in flight are left.
        if (InFlight::Contains(path + name.substr(folder.name().size()))) continue;
        // unlinkat removes the name itself, whatever it is; a link is never followed.
        if (::unlinkat(::dirfd(d), name.c_str(), 0) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

namespace {
// The claim belongs to the environment whose data folder it is (see HostContext):
// two environments of one process on one folder see each other, like two
// processes do, and an environment that goes lets its folder go.
struct FolderClaim {
    FolderClaim() = default;
    FolderClaim(const FolderClaim&) = delete;
    FolderClaim& operator=(const FolderClaim&) = delete;
    ~FolderClaim() {
        if (fd >= 0) ::close(fd);
    }
    std::mutex mutex;
    std::string claimed;
    int fd = -1;
};
constinit ContextLocal<FolderClaim, ContextScope::Environment> gClaim;
} // namespace

bool ClaimFolder(const std::string& dir) {
    FolderClaim& c = gClaim.Get();
    std::lock_guard lock(c.mutex);
    int& fd = c.fd;
    std::string& claimed = c.claimed;
    if (fd >= 0 && claimed == dir) return true;
    const FolderHandle folder = FolderHandle::Open(dir);
    const auto open = [&] {
        return folder ? RegularOnly(::openat(folder.fd(), ".lock", O_RDWR | O_CREAT | kDataOpenFlags, 0644)) : -1;
    };
    int next = open();
    struct stat st {};
    if (next < 0 && folder && ::fstatat(folder.fd(), ".lock", &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
        // A folder, a link or a pipe in its place would leave the folder unguarded.
        if (auto aside = KeepAside(dir + "/.lock"))
            Log::Warning("[Files.ClaimFolder] " + dir + "/.lock was not a plain file; kept aside as " + *aside);
        next = open();
    }
    if (next < 0) {
        // No lock to be had (a read-only folder, where saves fail and say so anyway).
        Log::Warning("[Files.ClaimFolder] no lock can be taken in " + dir + " (" + std::strerror(errno) +
                     "); a second copy of the game on it would go unnoticed");
        return true;
    }
    if (::flock(next, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(next);
        if (err == EWOULDBLOCK) return false;
        Log::Warning("[Files.ClaimFolder] the file system of " + dir + " takes no lock (" + std::strerror(err) +
                     "); a second copy of the game on it would go unnoticed");
        return true;
    }
    if (fd >= 0) ::close(fd);
    fd = next;
    claimed = dir;
    return true;
}

std::optional<std::string> KeepAside(const std::string& path, FileOps& ops) {
    std::string target = path + ".corrupt";
    for (int n = 2; PathExists(target); ++n) {
        if (n > 100000) return std::nullopt;
        target = path + ".corrupt." + std::to_string(n);
    }
    if (!ops.Rename(path, target)) return std::nullopt;
    return target;
}

namespace {
bool StatInFolder(const std::string& path, struct stat& st) {
    const FolderHandle dir = FolderHandle::OpenParentOf(path);
    return dir && ::fstatat(dir.fd(), dir.name().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}
} // namespace

bool PathExists(const std::string& path) {
    struct stat st {};
    return StatInFolder(path, st);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return StatInFolder(path, st) && S_ISREG(st.st_mode);
}

long long RegularFileSize(const std::string& path) {
    struct stat st {};
    return StatInFolder(path, st) && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
}

bool DirectoryExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool CreateDirectories(const std::string& path) { return static_cast<bool>(FolderHandle::Open(path, true)); }

namespace {
struct SaveHealthState {
    std::mutex mutex;
    int failures = 0;
};
// Per environment: a streak of failing saves is a streak in one data folder.
constinit ContextLocal<SaveHealthState, ContextScope::Environment> gHealth;
SaveHealthState& Health() { return gHealth.Get(); }
} // namespace

void SaveHealth::ReportFailure(std::string_view what, std::string_view why) {
    bool first = false;
    {
        std::lock_guard lock(Health().mutex);
        first = Health().failures++ == 0;
    }
    if (first)
        Log::Error("[SaveHealth] progress is NOT being saved: the " + std::string(what) + " could not be written (" +
                   std::string(why) + "); check that the data folder exists, is writable and has free space");
}

int SaveHealth::Failures() {
    std::lock_guard lock(Health().mutex);
    return Health().failures;
}

void SaveHealth::Reset() {
    std::lock_guard lock(Health().mutex);
    Health().failures = 0;
}

} // namespace Kestrune::Engine
