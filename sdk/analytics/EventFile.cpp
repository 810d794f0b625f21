#include "sdk/analytics/EventFile.h"

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/console.h>
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace Kestrune::Sdk {

namespace {

/// Appends all of `bytes`; on failure cuts the file back to its old length and
/// returns the errno text.
std::optional<std::string> AppendAll(const std::string& path, std::string_view bytes) {
    if (!Engine::CreateDirectories(Engine::DirectoryOf(path))) return std::string("cannot create folder ") + Engine::DirectoryOf(path);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return std::string(std::strerror(errno));
    struct stat st {};
    const off_t before = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    std::size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (err != 0 && done > 0 && before >= 0) {
        // Half a batch would leave a broken last line in front of the next one.
        [[maybe_unused]] int ignored = ::ftruncate(fd, before);
    }
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) return std::string(std::strerror(err));
    return std::nullopt;
}

} // namespace

EventFile::EventFile(std::string directory, std::string relativePath, std::string owner, std::size_t flushBytes)
    : _path(std::move(directory) + "/" + relativePath),
      _relativePath(std::move(relativePath)),
      _owner(std::move(owner)),
      _flushBytes(flushBytes) {}

EventFile::~EventFile() { Flush(); }

void EventFile::Append(std::string_view line) {
#ifdef __EMSCRIPTEN__
    // A page has no file to look at: each event also goes to the browser's console.
    emscripten_console_log(("[" + _owner + " " + _relativePath + "] " + std::string(line)).c_str());
#endif
    bool full = false;
    {
        std::lock_guard lock(_bufferMutex);
        _buffer.append(line);
        _buffer.push_back('\n');
        ++_bufferedLines;
        full = _buffer.size() >= _flushBytes;
    }
    if (full) Flush();
}

bool EventFile::Flush() {
    std::string warning;
    bool ok = true;
    {
        std::lock_guard writeLock(_writeMutex);
        std::string bytes;
        std::size_t lines = 0;
        {
            std::lock_guard lock(_bufferMutex);
            bytes.swap(_buffer);
            lines = std::exchange(_bufferedLines, 0);
        }
        if (lines == 0) return true;
        auto error = AppendAll(_path, bytes);
        std::lock_guard lock(_bufferMutex);
        if (!error) {
            _written += lines;
            _failing = false;
        } else {
            ok = false;
            _lost += lines;
            ++_failures;
            if (!_failing) {
                warning = "[" + _owner + "] could not write " + _relativePath + " (" + *error + "); " + std::to_string(lines) +
                          " line(s) lost, further failures are not reported until a write succeeds";
            }
            _failing = true;
        }
    }
    // Logged outside the locks: a listener may well write to this file again.
    if (!warning.empty()) Engine::Log::Warning(warning);
    return ok;
}

std::size_t EventFile::writtenLines() const {
    std::lock_guard lock(_bufferMutex);
    return _written;
}
std::size_t EventFile::lostLines() const {
    std::lock_guard lock(_bufferMutex);
    return _lost;
}
std::size_t EventFile::pendingLines() const {
    std::lock_guard lock(_bufferMutex);
    return _bufferedLines;
}
std::size_t EventFile::failedWrites() const {
    std::lock_guard lock(_bufferMutex);
    return _failures;
}

} // namespace Kestrune::Sdk
