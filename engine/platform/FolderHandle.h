#pragma once
#include <string>

namespace Kestrune::Engine {

/// An open folder, for reaching a file of the data folder by name inside it
/// (openat and the other *at calls) rather than by its whole path, so that no link
/// below the data folder is ever followed.
///
/// A path is looked up from the data root it starts with: each part below the root
/// is opened on its own without following a link. A part that is a link is kept
/// aside like a damaged file (renamed "<part>.corrupt", ".corrupt.2", ... with one
/// warning line) and then counts as missing; anything else that is not a folder
/// (a file, a pipe) makes the lookup fail with ENOTDIR. The root itself is opened as named: the user may well keep the data
/// folder behind a link. A path under no data root is opened as named too (a
/// screenshot the user asks for, a file of a test's own folder).
class FolderHandle {
public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    /// The folder `path` (without a trailing "/"); with `create`, missing parts are
    /// made. Invalid (errno set) when it cannot be had.
    static FolderHandle Open(const std::string& path, bool create = false);
    /// The folder that holds `path`, with the file's own name in `name()`.
    static FolderHandle OpenParentOf(const std::string& path, bool create = false);

    /// Marks `root` as a data root: every path below it is looked up part by part.
    /// Process-wide (roots are few: the data folders a process has used).
    static void AddDataRoot(const std::string& root);

    explicit operator bool() const { return _fd >= 0; }
    int fd() const { return _fd; }
    /// The last part of the path given to OpenParentOf.
    const std::string& name() const { return _name; }

private:
    int _fd = -1;
    std::string _name;
};

} // namespace Kestrune::Engine
