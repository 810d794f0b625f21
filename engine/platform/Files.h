#pragma once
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
    /// The one real implementation, shared.
    static FileOps& Real();
};

/// Replaces `path` with `bytes` so that a crash or a full disk at any point leaves
/// either the old content or the new one: write to a temp file in the same folder,
/// flush it to disk, rename it over the old file, then flush the folder. On failure
/// the temp file is removed, the old file is untouched, an error line is logged and
/// false is returned.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, FileOps& ops = FileOps::Real());

/// Whole content of a file, or none when it does not exist or cannot be read.
std::optional<std::string> ReadFile(const std::string& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
/// Creates a folder with all missing parents; true when it exists afterwards.
bool CreateDirectories(const std::string& path);
/// Folder part of a path ("a/b/c.txt" -> "a/b"; "c.txt" -> ".").
std::string DirectoryOf(const std::string& path);

} // namespace Kestrune::Engine
