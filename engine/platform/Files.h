#pragma once
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Kestrune::Engine {

/// The steps of a durable file replacement, each one overridable so that tests can
/// fail, truncate or stop a save at any point (a fault-injecting layer).
class FileOps {
public:
    virtual ~FileOps() = default;
    /// Opens (creating or truncating) a file for writing; returns a descriptor or -1.
    virtual int Open(const std::string& path);
    /// Writes all bytes; false on a short or failed write.
    virtual bool Write(int fd, std::string_view bytes);
    virtual bool Sync(int fd);
    virtual bool Close(int fd);
    virtual bool Rename(const std::string& from, const std::string& to);
    virtual bool SyncDirectory(const std::string& dir);
    /// Opens an existing file for writing over its bytes from the start, neither
    /// creating nor truncating it; -1 (errno ENOENT when it is missing) otherwise.
    virtual int OpenExisting(const std::string& path);
    /// Cuts or extends the file to `size` bytes. A file that has that size already is
    /// left alone: changing the length makes the next flush commit the journal too.
    virtual bool SetSize(int fd, std::size_t size);
    /// Swaps two existing names in one atomic step. False with errno EINVAL or ENOSYS
    /// where the kernel or the file system cannot.
    virtual bool Exchange(const std::string& a, const std::string& b);
    /// The one real implementation, shared.
    static FileOps& Real();

    /// Set once this layer refused an exchange as unsupported: later replacements
    /// through it skip straight to the temp-file path.
    std::atomic<bool> exchangeUnsupported{false};
};

/// Replaces `path` with `bytes` so that a crash or a full disk at any point leaves
/// either the old content or the new one: write to a temp file in the same folder,
/// flush it to disk, rename it over the old file, then flush the folder. On failure
/// the temp file is removed, the old file is untouched, an error line is logged and
/// false is returned.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, FileOps& ops = FileOps::Real());

/// Replaces `path` with `bytes` as safely as WriteFileAtomic and keeps the content
/// it replaces as `backup`. While both files exist the backup is the next write's
/// target, which saves allocating a file per write: the new bytes go over the
/// backup in place (it may be torn meanwhile; `path` is intact), are flushed, and
/// the two names are swapped atomically before the folder is flushed. Without a
/// backup or an exchange it writes a temp file, renames `path` to `backup` and the
/// temp file to `path`; if that last rename fails, `backup` is moved back.
/// On failure an error line is logged, false is returned and `path` holds the old
/// content; the backup may then be torn.
bool ReplaceFileKeepingBackup(const std::string& path, const std::string& backup, std::string_view bytes,
                              FileOps& ops = FileOps::Real());

/// Whole content of a file, or none when it does not exist or cannot be read.
std::optional<std::string> ReadFile(const std::string& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
/// Creates a folder with all missing parents; true when it exists afterwards.
bool CreateDirectories(const std::string& path);
/// Folder part of a path ("a/b/c.txt" -> "a/b"; "c.txt" -> ".").
std::string DirectoryOf(const std::string& path);

} // namespace Kestrune::Engine
