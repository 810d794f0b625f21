#pragma once
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace Kestrune::Sdk {

/// An append-only file of text lines that the analytics stand-ins write to, kept in
/// memory and appended in one write, so that logging an event never waits on the
/// disk. The buffer goes out when it passes `flushBytes`, on Flush (app pause) and
/// on destruction (exit).
///
/// A write that fails (full disk, a folder that cannot be created, a file that
/// cannot be opened) loses the lines of that write and nothing else: the file is cut
/// back to where it was, so it never ends in half a line, and one warning line is
/// logged for the whole run of failures until a write succeeds again. Warning, not
/// error: error lines are forwarded into the crash log, which would write again.
///
/// The file is a regular file of the data folder: a link or a pipe in its place is
/// refused (the lines are lost with a warning), never written through. With
/// `rotateBytes` set, a write that would take the file past that size first renames
/// it to "<file>.1" (replacing the older one), so the newest lines and one older
/// file are kept.
///
/// Thread-safe: lines may come from any thread and keep their order.
class EventFile {
public:
    static constexpr std::size_t DefaultFlushBytes = 16 * 1024;
    /// Where the event files are rotated: a phone keeps at most twice this per file.
    static constexpr std::size_t EventLogBytes = 1u << 20;

    /// `directory` is fixed for the life of the object; `relativePath` names the
    /// file inside it ("analytics/app.jsonl"); `owner` starts the warning lines.
    /// `flushBytes` 0 writes every line at once.
    EventFile(std::string directory, std::string relativePath, std::string owner,
              std::size_t flushBytes = DefaultFlushBytes, std::size_t rotateBytes = 0);
    ~EventFile();
    EventFile(const EventFile&) = delete;
    EventFile& operator=(const EventFile&) = delete;

    /// Adds `line` and a line break.
    void Append(std::string_view line);
    /// Appends what is buffered; false when that write failed (and its lines are lost).
    bool Flush();

    const std::string& path() const { return _path; }
    /// Called (under the write lock) right after the file was rotated.
    void SetRotationListener(std::function<void()> listener);
    std::size_t writtenLines() const;
    std::size_t lostLines() const;
    std::size_t pendingLines() const;
    /// Failed writes since the object was made.
    std::size_t failedWrites() const;

private:
    std::string _path;
    std::string _relativePath;
    std::string _owner;
    std::size_t _flushBytes;
    std::size_t _rotateBytes;
    std::function<void()> _onRotate;

    mutable std::mutex _bufferMutex; // guards the buffer and the counters
    std::mutex _writeMutex;          // one writer at a time, in the order buffers were taken
    std::string _buffer;
    std::size_t _bufferedLines = 0;
    std::size_t _written = 0;
    std::size_t _lost = 0;
    std::size_t _failures = 0;
    bool _failing = false;
};

} // namespace Kestrune::Sdk
