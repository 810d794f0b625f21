/*
 * Lines collect in a memory buffer and go to disk as one batch, either when the buffer reaches its
 * threshold or when a flush is asked for. Append holds only the buffer lock while it adds a line,
 * and Flush holds the write lock throughout but the buffer lock only to take the batch and to
 * update the counters. Lock order is therefore write lock first, then buffer lock.
 */
#include "sdk/analytics/EventFile.h"

#include "engine/platform/Files.h"
#include "engine/platform/FolderHandle.h"
#include "engine/platform/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/console.h>
#endif
#include <cstdio>
#include <optional>
#include <utility>

namespace Kestrune::Sdk {

// _path is built before relativePath is moved from, which relies on the members' declaration
// order. The directory is then cut back out of _path: "data/analytics/app.jsonl" is 24 characters,
// less 19 and the slash leaves "data".
EventFile::EventFile(std::string directory, std::string relativePath, std::string owner, std::size_t flushBytes,
                     std::size_t rotateBytes)
    : _path(std::move(directory) + "/" + relativePath), _relativePath(std::move(relativePath)),
      _owner(std::move(owner)), _flushBytes(flushBytes), _rotateBytes(rotateBytes) {
    // The folder is the data folder (or a test's stand-in for it): nothing below it
    // is reached through a link.
    Engine::FolderHandle::AddDataRoot(_path.substr(0, _path.size() - _relativePath.size() - 1));
}

void EventFile::SetRotationListener(std::function<void()> listener) {
    std::lock_guard writeLock(_writeMutex);
    _onRotate = std::move(listener);
}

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
    // Flush locks _bufferMutex again, so it must run after the scope above has released it.
    if (full) Flush();
}

bool EventFile::Flush() {
    std::string warning;
    bool ok = true;
    {
        // Taken before the buffer is swapped out, so two flushing threads cannot write their
        // batches in the wrong order.
        std::lock_guard writeLock(_writeMutex);
        std::string bytes;
        std::size_t lines = 0;
        {
            std::lock_guard lock(_bufferMutex);
            bytes.swap(_buffer);
            lines = std::exchange(_bufferedLines, 0);
        }
        if (lines == 0) return true;
        std::optional<std::string> error;
        if (!Engine::CreateDirectories(Engine::DirectoryOf(_path))) {
            error = "cannot create folder " + Engine::DirectoryOf(_path);
        } else {
            const long long size = _rotateBytes > 0 ? Engine::RegularFileSize(_path) : -1;
            // With a limit of 100, a file of 90 and a batch of 20 rotate, while a batch of 10
            // still fits. If the rename fails, the batch is appended to the current file. The
            // listener must not call Flush, which would lock _writeMutex again.
            if (size > 0 && static_cast<std::size_t>(size) + bytes.size() > _rotateBytes &&
                Engine::FileOps::Real().Rename(_path, _path + ".1") && _onRotate)
                _onRotate();
            std::string why;
            if (!Engine::AppendToFile(_path, bytes, &why)) error = std::move(why);
        }
        std::lock_guard lock(_bufferMutex);
        if (!error) {
            _written += lines;
            _failing = false;
        } else {
            ok = false;
            _lost += lines;
            ++_failures;
            if (!_failing) {
                warning = "[" + _owner + "] could not write " + _relativePath + " (" + *error + "); " +
                          std::to_string(lines) +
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
// Lines that a running Flush has already taken are in none of the counts until its write finishes.
std::size_t EventFile::pendingLines() const {
    std::lock_guard lock(_bufferMutex);
    return _bufferedLines;
}
std::size_t EventFile::failedWrites() const {
    std::lock_guard lock(_bufferMutex);
    return _failures;
}

} // namespace Kestrune::Sdk
