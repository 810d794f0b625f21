#pragma once
#include <cstddef>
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
/// Thread-safe: lines may come from any thread and keep their order.
class EventFile {
public:
    static constexpr std::size_t DefaultFlushBytes = 16 * 1024;

    /// `directory` is fixed for the life of the object; `relativePath` names the
    /// file inside it ("analytics/app.jsonl"); `owner` starts the warning lines.
    EventFile(std::string directory, std::string relativePath, std::string owner,
              std::size_t flushBytes = DefaultFlushBytes);
    ~EventFile();
    EventFile(const EventFile&) = delete;
    EventFile& operator=(const EventFile&) = delete;

    /// Adds `line` and a line break.
    void Append(std::string_view line);
    /// Appends what is buffered; false when that write failed (and its lines are lost).
    bool Flush();

    const std::string& path() const { return _path; }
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
