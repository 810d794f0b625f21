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
/// false (with an error line) when the browser refused or has no IndexedDB, in which
/// case the folder works for this session only and the page is told
/// ("storage-not-loaded", "storage-memory-only").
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

/// Write-backs that have finished, and of those the failed ones (tests, stats). A
/// failed one (over quota, refused, no answer in 20 s) leaves the game running from
/// memory and is tried again after 5 s, then longer, up to a minute; the page is told
/// of the first failure of a row ("storage-save-failed") and of the first success
/// after it ("storage-saved-again").
int SyncsDone();
int SyncsFailed();
/// True while a write-back runs or one is waiting.
bool SyncPending();
/// The browser has no IndexedDB: the folder lives in memory for this visit (the page
/// was told: "storage-memory-only").
bool MemoryOnly();

} // namespace Kestrune::Engine::WebStorage
