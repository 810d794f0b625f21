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
    /// Creates a new regular file for writing; returns a descriptor or -1. Whatever
    /// held the name before (a leftover temp file, a link, a pipe) is removed first,
    /// never written through.
    virtual int Open(const std::string& path);
    /// Writes all bytes; false on a short or failed write.
    virtual bool Write(int fd, std::string_view bytes);
    virtual bool Sync(int fd);
    virtual bool Close(int fd);
    virtual bool Rename(const std::string& from, const std::string& to);
    virtual bool SyncDirectory(const std::string& dir);
    /// Opens an existing regular file for writing over its bytes from the start,
    /// neither creating nor truncating it; -1 (errno ENOENT when it is missing, ELOOP
    /// for a link, EINVAL for anything else that is not a regular file) otherwise.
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

/// The same two replacements for a caller that reports failures itself (one line
/// per failing streak, say): nothing is logged; the reason goes to `error`.
bool WriteFileAtomicQuiet(const std::string& path, std::string_view bytes, std::string& error,
                          FileOps& ops = FileOps::Real());
bool ReplaceFileKeepingBackupQuiet(const std::string& path, const std::string& backup, std::string_view bytes,
                                   std::string& error, FileOps& ops = FileOps::Real());

/// Whether the player's progress reaches the disk. The profile and the prefs report
/// every failed save here; the first one logs one clear error line, so a run on an
/// unusable data folder says so once instead of playing on silently. Counted per
/// environment (see HostContext), like the data folder.
class SaveHealth {
public:
    /// A save of `what` ("profile", "prefs") failed for `why`.
    static void ReportFailure(std::string_view what, std::string_view why);
    /// Failed saves since the start (or the last Reset).
    static int Failures();
    /// Tests.
    static void Reset();
};

/// Why a read gave no content.
enum class ReadStatus { Ok, Missing, NotRegular, TooLarge, Failed };

/// Caps of what one data file may hold. A file past its cap is unreadable: it is
/// damage or a trap (a link to an endless device), never a real profile.
namespace FileCaps {
inline constexpr std::size_t Profile = 4u << 20; ///< a profile is a few KB
inline constexpr std::size_t Prefs = 1u << 20;
inline constexpr std::size_t Settings = 256u << 10;
inline constexpr std::size_t Table = 32u << 20; ///< one static-data table
inline constexpr std::size_t Image = 64u << 20;
inline constexpr std::size_t Any = 256u << 20; ///< packaged files, fonts
} // namespace FileCaps

/// Whole content of a regular file, following links (packaged files, fonts, files
/// the user names); none when it is missing, not a regular file, longer than
/// `maxBytes` or cannot be read. Never blocks on a pipe or a device.
std::optional<std::string> ReadFile(const std::string& path, std::size_t maxBytes = FileCaps::Any,
                                    ReadStatus* status = nullptr);
/// ReadFile for a file of the data folder: a link is not followed (ReadStatus
/// NotRegular), so nothing outside the folder is ever read as the app's own data.
std::optional<std::string> ReadDataFile(const std::string& path, std::size_t maxBytes, ReadStatus* status = nullptr);

/// Appends all of `bytes` to the regular file `path` (created when missing), never
/// through a link. On failure the file is cut back to its old length, so it never
/// ends in half a write, and false is returned with the reason in `error`.
bool AppendToFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);

/// A descriptor for appending to the regular file `path` (created when missing),
/// never through a link; -1 on failure. For writers that cannot open at write time,
/// such as a fatal-signal handler.
int OpenForAppend(const std::string& path);

/// Removes the temp files that an interrupted replacement of `path` left behind
/// ("<path>.tmp<pid>_<n>", or anything else so named), except those this process
/// is writing right now. Call it on a folder this process holds (ClaimFolder): no
/// other copy of the game writes there then. Returns how many went.
int RemoveStaleTemps(const std::string& path);

/// Claims the data folder `dir` for the current environment (an advisory lock on
/// "<dir>/.lock", held until the environment ends or claims another folder; the
/// main thread's lives as long as the process); false when another live process,
/// or another environment of this one, holds it. A ".lock" that is not a plain
/// file (a folder, a link) is kept aside and made anew; where no lock can be taken
/// at all (a read-only folder) it warns and gives true. The game refuses to start
/// on a folder another copy holds: two copies would each save their own progress
/// over the other's.
bool ClaimFolder(const std::string& dir);

/// Moves `path` aside as "<path>.corrupt", or "<path>.corrupt.2", ".3", ... when
/// older copies are there, so no kept copy is ever replaced. The new name, or none
/// when the rename failed.
std::optional<std::string> KeepAside(const std::string& path, FileOps& ops = FileOps::Real());

/// A regular file (a link to one does not count).
bool FileExists(const std::string& path);
/// The size of the regular file `path` (a link does not count), or -1.
long long RegularFileSize(const std::string& path);
/// Anything at all has this name (a file, a folder, a link, even a dangling one).
bool PathExists(const std::string& path);
bool DirectoryExists(const std::string& path);
/// Creates a folder with all missing parents; true when it exists afterwards.
/// Below a data root no part is a link afterwards (see FolderHandle).
bool CreateDirectories(const std::string& path);
/// Folder part of a path ("a/b/c.txt" -> "a/b"; "c.txt" -> ".").
std::string DirectoryOf(const std::string& path);

} // namespace Kestrune::Engine
