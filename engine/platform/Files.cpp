#include "engine/platform/Files.h"

#include "engine/platform/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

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
    return ok;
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

bool WriteFileAtomic(const std::string& path, std::string_view bytes, FileOps& ops) {
    static std::atomic<unsigned> counter{0};
    const std::string dir = DirectoryOf(path);
    const std::string temp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    auto fail = [&](const char* step, int fd) {
        int err = errno;
        if (fd >= 0) ops.Close(fd);
        std::remove(temp.c_str());
        Log::Error(std::string("[Files.WriteFileAtomic] ") + step + " failed for " + path + ": " + std::strerror(err));
        return false;
    };
    int fd = ops.Open(temp);
    if (fd < 0) return fail("open", -1);
    if (!ops.Write(fd, bytes)) return fail("write", fd);
    if (!ops.Sync(fd)) return fail("sync", fd);
    if (!ops.Close(fd)) return fail("close", -1);
    if (!ops.Rename(temp, path)) return fail("rename", -1);
    if (!ops.SyncDirectory(dir)) {
        // The new content is in place; only its durability across a power cut is in doubt.
        Log::Warning("[Files.WriteFileAtomic] directory sync failed for " + dir);
    }
    return true;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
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
