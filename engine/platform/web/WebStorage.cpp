#include "engine/platform/web/WebStorage.h"

#ifdef __EMSCRIPTEN__
#include "engine/platform/Log.h"
#include "engine/platform/web/WebPage.h"

#include <emscripten.h>

#include <algorithm>
#include <utility>

namespace Kestrune::Engine::WebStorage {

namespace {

struct State {
    std::string root; // mounted folder, without a trailing slash
    std::function<void(bool)> ready;
    bool mounted = false;
    bool changed = false; // committed since the last write-back began
    bool running = false;
    bool again = false;      // asked for while one was running
    bool memoryOnly = false; // the browser has no IndexedDB: nothing to write back to
    int generation = 0;      // of the write-back running; a late answer of an older one is ignored
    int failedInRow = 0;
    double retryAt = 0; // page milliseconds: no automatic write-back before
    int done = 0;
    int failed = 0;
};

// A write-back that never answers counts as failed after this long.
constexpr int kSyncTimeoutMs = 20000;

State& S() {
    static State* s = new State(); // used by callbacks from the page until it closes
    return *s;
}

void Start() {
    auto& s = S();
    if (!s.mounted || s.memoryOnly) return;
    if (s.running) {
        s.again = true;
        return;
    }
    s.running = true;
    s.changed = false;
    ++s.generation;
    // The in-memory folder is the truth; false = write it to IndexedDB. The whole
    // difference goes in one IndexedDB transaction, so a page closed in the middle
    // keeps the previous stored copy.
    // JavaScript: clang-format would break it.
    // clang-format off
    EM_ASM(
        {
            var generation = $0;
            var answered = false;
            function answer(err) {
                if (answered) return;
                answered = true;
                if (err) console.warn("[Warning] persistent storage: write-back failed: " + err);
                Module["_kestrune_web_storage_synced"](generation, err ? 1 : 0);
            }
            setTimeout(function() { answer("no answer from IndexedDB in " + ($1 / 1000) + " s"); }, $1);
            try {
                FS.syncfs(false, answer);
            } catch (e) {
                answer(e);
            }
        },
        s.generation, kSyncTimeoutMs);
}

} // namespace

void Mount(const std::string& path, std::function<void(bool)> ready) {
    auto& s = S();
    // clang-format on
    s.root = path;
    while (s.root.size() > 1 && s.root.back() == '/') s.root.pop_back();
    s.ready = std::move(ready);
    // JavaScript: clang-format would break it.
    // clang-format off
    EM_ASM(
        {
            var root = UTF8ToString($0);
            var idb = null;
            try {
                idb = window.indexedDB;
            } catch (e) {
            }
            if (!idb) {
                // IDBFS would stop the program; the folder lives in memory instead.
                console.warn("[Warning] persistent storage: this browser has no IndexedDB; progress lasts this visit only");
                FS.mkdirTree(root);
                Module["_kestrune_web_storage_memory_only"]();
                return;
            }
            // A transaction the browser aborts (over quota) sends "abort" and no "error";
            // IDBFS listens for errors only, so such a write-back would never answer.
            if (!IDBFS.kestruneAbortHandled) {
                IDBFS.kestruneAbortHandled = true;
                var reconcile = IDBFS.reconcile;
                IDBFS.reconcile = function(src, dst, callback) {
                    var db = src.type === "remote" ? src.db : dst.db;
                    var once = false;
                    function done(err) {
                        if (once) return;
                        once = true;
                        callback(err);
                    }
                    var open = db.transaction;
                    db.transaction = function() {
                        var tx = open.apply(db, arguments);
                        tx.addEventListener("abort", function() { done(tx.error || new Error("the write was aborted")); });
                        return tx;
                    };
                    try {
                        return reconcile(src, dst, done);
                    } finally {
                        delete db.transaction;
                    }
                };
            }
            try {
                FS.mkdirTree(root);
                FS.mount(IDBFS, {}, root);
            } catch (e) {
                console.warn("[Warning] persistent storage: cannot mount " + root + ": " + e);
                Module["_kestrune_web_storage_loaded"](0);
                return;
            }
            // true = fill the in-memory folder from IndexedDB.
            FS.syncfs(
                true, function(err) {
                    if (err) console.warn("[Warning] persistent storage: cannot load the stored data: " + err);
                    Module["_kestrune_web_storage_loaded"](err ? 0 : 1);
                });
        },
        s.root.c_str());
}

void NoteCommitted(const std::string& directory) {
    auto& s = S();
    // clang-format on
    if (!s.mounted) return;
    if (directory == s.root || directory.starts_with(s.root + "/")) s.changed = true;
}

void SyncIfChanged() {
    if (S().changed && emscripten_get_now() >= S().retryAt) Start();
}

void SyncNow() { Start(); }

int SyncsDone() { return S().done; }
int SyncsFailed() { return S().failed; }
bool SyncPending() { return S().running || S().again || S().changed; }
bool MemoryOnly() { return S().memoryOnly; }

// Called back by the page's script.
extern "C" {

EMSCRIPTEN_KEEPALIVE void kestrune_web_storage_loaded(int ok) {
    auto& s = S();
    // Mounted either way: when the load failed the folder still takes writes for
    // this session, and a later write-back may yet work.
    s.mounted = true;
    if (!ok) {
        Log::Error("[WebStorage] the stored data could not be loaded; this session starts from an empty folder");
        WebPage::Announce("storage-not-loaded");
    }
    if (auto ready = std::exchange(s.ready, nullptr)) ready(ok != 0);
}

EMSCRIPTEN_KEEPALIVE void kestrune_web_storage_memory_only() {
    auto& s = S();
    s.mounted = true;
    s.memoryOnly = true;
    Log::Warning("[WebStorage] no IndexedDB in this browser: the data folder lives in memory for this visit");
    WebPage::Announce("storage-memory-only");
    if (auto ready = std::exchange(s.ready, nullptr)) ready(false);
}

EMSCRIPTEN_KEEPALIVE void kestrune_web_storage_synced(int generation, int failed) {
    auto& s = S();
    if (!s.running || generation != s.generation) return; // answered late, after its time-out
    s.running = false;
    ++s.done;
    if (failed) {
        // The game goes on from memory. The difference stays to be written: again
        // after a pause that grows (not every frame), or when the page is hidden.
        ++s.failed;
        s.changed = true;
        s.retryAt = emscripten_get_now() + std::min(60000.0, 5000.0 * (1 << std::min(s.failedInRow, 4)));
        if (s.failedInRow++ == 0) WebPage::Announce("storage-save-failed");
    } else if (s.failedInRow > 0) {
        s.failedInRow = 0;
        s.retryAt = 0;
        WebPage::Announce("storage-saved-again");
    }
    if (std::exchange(s.again, false)) Start();
}
}

} // namespace Kestrune::Engine::WebStorage

#else

namespace Kestrune::Engine::WebStorage {
void Mount(const std::string&, std::function<void(bool)> ready) {
    if (ready) ready(true);
}
void NoteCommitted(const std::string&) {}
void SyncIfChanged() {}
void SyncNow() {}
int SyncsDone() { return 0; }
int SyncsFailed() { return 0; }
bool SyncPending() { return false; }
bool MemoryOnly() { return false; }
} // namespace Kestrune::Engine::WebStorage

#endif
