#pragma once
#include <functional>
#include <string>

namespace Kestrune::Engine::WebStorage {

/// The browser keeps the persistent data folder in IndexedDB; the program works on
/// an in-memory copy of it. Mount brings the stored copy in and must finish before
/// the app's first read; Sync writes the in-memory folder back. Everything here
/// runs on the page's one thread. Outside a browser build these do nothing
/// (Mount calls `ready(true)` at once).

/// Mounts the IndexedDB-backed folder at `path` (made if missing) and loads what it
/// holds. `ready` runs once the load ended: true when the stored copy came in,
/// false (with an error line) when the browser refused, in which case the folder
/// works for this session only.
void Mount(const std::string& path, std::function<void(bool loaded)> ready);

/// A durable write was committed in `directory` (the last step of an atomic file
/// replacement). When it lies in the mounted folder, the next SyncIfChanged writes
/// it through.
void NoteCommitted(const std::string& directory);

/// Starts a write-back when something was committed since the last one. At most
/// one runs at a time; a request made meanwhile runs when it ends.
void SyncIfChanged();
/// Starts a write-back now (pause, page hidden), whatever has changed.
void SyncNow();

/// Write-backs that have finished, and of those the failed ones (tests, stats).
int SyncsDone();
int SyncsFailed();
/// True while a write-back runs or one is waiting.
bool SyncPending();

} // namespace Kestrune::Engine::WebStorage
