/*
 * Opens folders as descriptors. A path that starts with a registered data root is walked one part
 * at a time, each part opened relative to the descriptor of the one before it; other paths are
 * opened in a single call. The roots sit in one process-wide list behind a mutex, and a lookup
 * sees just those added before it, so register a root before opening paths below it. Failure
 * travels as a negative descriptor with the cause in errno.
 */
#include "engine/platform/FolderHandle.h"

#include "engine/platform/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

namespace Kestrune::Engine {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

struct Roots {
    std::mutex mutex;
    std::vector<std::string> list;
};
Roots& TheRoots() {
    static Roots* roots = new Roots(); // never destroyed: files are written while the process ends
    return *roots;
}

// The size test keeps "/" whole, while "/d//" becomes "/d"; roots and looked-up paths both pass
// through here, so they compare alike.
std::string TrimSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

/// The longest data root that `path` lies in (or is), or "".
std::string RootOf(const std::string& path) {
    Roots& r = TheRoots();
    std::lock_guard lock(r.mutex);
    std::string best;
    for (const std::string& root : r.list) {
        if (root.size() <= best.size()) continue;
        // The match must end at a part boundary: root "/d/a" holds "/d/a/x" but not "/d/ab". Root
        // "/" ends in its own slash, so the character after it proves nothing and it is let
        // through by name.
        const bool inside = path.compare(0, root.size(), root) == 0 &&
                            (path.size() == root.size() || path[root.size()] == '/' || root == "/");
        if (inside) best = root;
    }
    return best;
}

/// Renames what is at `name` in the folder `dirFd` out of the way, never replacing
/// an earlier kept copy.
void KeepPartAside(int dirFd, const std::string& shownPath, const std::string& name) {
    std::string target = name + ".corrupt";
    struct stat st {};
    // Links are not followed here, so a kept link whose target is gone still counts as a taken
    // name.
    for (int n = 2; ::fstatat(dirFd, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0; ++n) {
        if (n > 100000) return;
        target = name + ".corrupt." + std::to_string(n);
    }
    if (::renameat(dirFd, name.c_str(), dirFd, target.c_str()) == 0)
        Log::Warning("[Files] " + shownPath + " is a link, not a folder; kept aside as " + target);
}

int OpenAsNamed(const std::string& path, bool create) {
    if (create) {
        // The error is dropped because the open below fails in turn and sets errno.
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
    }
    return ::open(path.empty() ? "." : path.c_str(), kFolderFlags);
}

} // namespace

FolderHandle::~FolderHandle() {
    if (_fd >= 0) ::close(_fd);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : _fd(std::exchange(other._fd, -1)), _name(std::move(other._name)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        if (_fd >= 0) ::close(_fd);
        // Leaving -1 behind keeps the other handle's destructor from closing a descriptor this one
        // now owns.
        _fd = std::exchange(other._fd, -1);
        _name = std::move(other._name);
    }
    return *this;
}

void FolderHandle::AddDataRoot(const std::string& root) {
    std::string trimmed = TrimSlash(root);
    if (trimmed.empty()) return;
    Roots& r = TheRoots();
    std::lock_guard lock(r.mutex);
    for (const std::string& known : r.list)
        if (known == trimmed) return;
    r.list.push_back(std::move(trimmed));
}

FolderHandle FolderHandle::Open(const std::string& rawPath, bool create) {
    FolderHandle h;
    const std::string path = TrimSlash(rawPath);
    const std::string root = RootOf(path);
    if (root.empty()) {
        h._fd = OpenAsNamed(path, create);
        return h;
    }
    int fd = OpenAsNamed(root, create);
    // With root "/d" and path "/d/a/b", the walk opens "a" inside "/d", then "b" inside "a".
    std::size_t start = root.size();
    while (fd >= 0 && start < path.size()) {
        while (start < path.size() && path[start] == '/') ++start;
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        start = end;
        if (part.empty() || part == ".") continue;
        int next = -1;
        if (part == "..") {
            errno = EACCES; // nothing climbs out of a data root
        } else {
            // A missing part takes two rounds with create: the first makes it, the second opens
            // it.
            for (int attempt = 0; attempt < 3 && next < 0; ++attempt) {
                next = ::openat(fd, part.c_str(), kFolderFlags | O_NOFOLLOW);
                if (next >= 0) break;
                const int err = errno;
                struct stat st {};
                // A plain file can give ENOTDIR too, so the entry itself is checked before it is
                // renamed.
                if ((err == ELOOP || err == ENOTDIR) && ::fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISLNK(st.st_mode)) {
                    KeepPartAside(fd, path.substr(0, end), part);
                    if (!create) {
                        errno = ENOENT;
                        break;
                    }
                } else if (err != ENOENT || !create) {
                    errno = err;
                    break;
                }
                // EEXIST means something else made the entry meanwhile; the next round opens and
                // judges it.
                if (::mkdirat(fd, part.c_str(), 0755) != 0 && errno != EEXIST) break;
            }
        }
        // Saved because close may overwrite the errno that the caller reads.
        const int err = errno;
        ::close(fd);
        fd = next;
        errno = err;
    }
    h._fd = fd;
    return h;
}

FolderHandle FolderHandle::OpenParentOf(const std::string& rawPath, bool create) {
    const std::string path = TrimSlash(rawPath);
    const auto slash = path.find_last_of('/');
    // "a.txt" gives ".", "/a.txt" gives "/", and "/d/a.txt" gives "/d".
    const std::string dir = slash == std::string::npos ? std::string(".") : slash == 0 ? "/" : path.substr(0, slash);
    FolderHandle h = Open(dir, create);
    h._name = slash == std::string::npos ? path : path.substr(slash + 1);
    return h;
}

} // namespace Kestrune::Engine
