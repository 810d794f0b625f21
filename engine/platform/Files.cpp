#include "engine/platform/Files.h"

#include "engine/platform/Log.h"
#include "engine/platform/web/WebStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace Kestrune::Engine {

int FileOps::Open(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); }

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
bool FileOps::Rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool FileOps::SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
#ifdef __EMSCRIPTEN__
    // In a page the folder lives in memory until it is written back to IndexedDB:
    // the replacement is complete here, so the write-back may take it.
    if (ok) WebStorage::NoteCommitted(dir);
#endif
    return ok;
}

int FileOps::OpenExisting(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_CLOEXEC); }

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
    return ::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), kRenameExchange) == 0;
#else
    (void)a;
    (void)b;
    errno = ENOSYS;
    return false;
#endif
}

FileOps& FileOps::Real() {
    static FileOps ops;
    return ops;
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

namespace {

bool Failed(const std::string& path, const char* step, int err) {
    Log::Error(std::string("[Files.WriteFileAtomic] ") + step + " failed for " + path + ": " + std::strerror(err));
    return false;
}

void WarnUnsyncedDirectory(const std::string& dir) {
    // The new content is in place; only its durability across a power cut is in doubt.
    Log::Warning("[Files.WriteFileAtomic] directory sync failed for " + dir);
}

// Write a temp file in the same folder, flush it and rename it over `path`; with a
// `backup`, the file it replaces is renamed to that name first.
bool ReplaceThroughTemp(const std::string& path, const std::string* backup, std::string_view bytes, FileOps& ops) {
    static std::atomic<unsigned> counter{0};
    const std::string temp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    auto fail = [&](const char* step, int fd) {
        int err = errno;
        if (fd >= 0) ops.Close(fd);
        std::remove(temp.c_str());
        return Failed(path, step, err);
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

bool WriteFileAtomic(const std::string& path, std::string_view bytes, FileOps& ops) {
    return ReplaceThroughTemp(path, nullptr, bytes, ops);
}

bool ReplaceFileKeepingBackup(const std::string& path, const std::string& backup, std::string_view bytes, FileOps& ops) {
    // Only while `path` holds a good copy may the backup be overwritten; without it
    // the backup may be the one copy left.
    if (!ops.exchangeUnsupported && FileExists(path)) {
        const int fd = ops.OpenExisting(backup);
        if (fd >= 0) {
            auto fail = [&](const char* step, int openFd) {
                int err = errno;
                if (openFd >= 0) ops.Close(openFd);
                return Failed(path, step, err);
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
    return ReplaceThroughTemp(path, &backup, bytes, ops);
}

std::optional<std::string> ReadFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // A regular file is read in one call of its size; anything else (or a file that
    // reports no size) until the end.
    const bool sized = S_ISREG(st.st_mode) && st.st_size > 0;
    std::string out(sized ? static_cast<std::size_t>(st.st_size) : 4096, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (sized && got == static_cast<std::size_t>(st.st_size)) break;
            out.resize(out.size() * 2);
        }
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return out;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool CreateDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return DirectoryExists(path);
}

} // namespace Kestrune::Engine
