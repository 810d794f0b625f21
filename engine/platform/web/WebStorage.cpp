#include "engine/platform/web/WebStorage.h"

#ifdef __EMSCRIPTEN__
#include "engine/platform/Log.h"

#include <emscripten.h>

#include <utility>

namespace Kestrune::Engine::WebStorage {

namespace {

struct State {
    std::string root; // mounted folder, without a trailing slash
    std::function<void(bool)> ready;
    bool mounted = false;
    bool changed = false; // committed since the last write-back began
    bool running = false;
    bool again = false; // asked for while one was running
    int done = 0;
    int failed = 0;
};

State& S() {
    static State* s = new State(); // used by callbacks from the page until it closes
    return *s;
}

void Start() {
    auto& s = S();
    if (!s.mounted) return;
    if (s.running) {
        s.again = true;
        return;
    }
    s.running = true;
    s.changed = false;
    // The in-memory folder is the truth; false = write it to IndexedDB. The whole
    // difference goes in one IndexedDB transaction, so a page closed in the middle
    // keeps the previous stored copy.
    EM_ASM({
        FS.syncfs(
            false, function(err) {
                if (err) console.warn("[Warning] persistent storage: write-back failed: " + err);
                Module["_kestrune_web_storage_synced"](err ? 1 : 0);
            });
    });
}

} // namespace

void Mount(const std::string& path, std::function<void(bool)> ready) {
    auto& s = S();
    s.root = path;
    while (s.root.size() > 1 && s.root.back() == '/') s.root.pop_back();
    s.ready = std::move(ready);
    EM_ASM(
        {
            var root = UTF8ToString($0);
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
    if (!s.mounted) return;
    if (directory == s.root || directory.starts_with(s.root + "/")) s.changed = true;
}

void SyncIfChanged() {
    if (S().changed) Start();
}

void SyncNow() { Start(); }

int SyncsDone() { return S().done; }
int SyncsFailed() { return S().failed; }
bool SyncPending() { return S().running || S().again || S().changed; }

// Called back by the page's script.
extern "C" {

EMSCRIPTEN_KEEPALIVE void kestrune_web_storage_loaded(int ok) {
    auto& s = S();
    // Mounted either way: when the load failed the folder still takes writes for
    // this session, and a later write-back may yet work.
    s.mounted = true;
    if (!ok) Log::Error("[WebStorage] the stored data could not be loaded; this session starts from an empty folder");
    if (auto ready = std::exchange(s.ready, nullptr)) ready(ok != 0);
}

EMSCRIPTEN_KEEPALIVE void kestrune_web_storage_synced(int failed) {
    auto& s = S();
    s.running = false;
    ++s.done;
    // A failed write-back is not retried at once (it would fail every frame); the
    // next commit or pause writes the whole difference again.
    if (failed) ++s.failed;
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
} // namespace Kestrune::Engine::WebStorage

#endif
