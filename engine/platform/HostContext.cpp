#include "engine/platform/HostContext.h"

#include "engine/platform/Assert.h"
#include "engine/platform/Log.h"

#include <SDL_thread.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace Kestrune::Engine {

constinit thread_local HostContext* ContextDetail::tCurrent = nullptr;

// External, so that the store to it stays and leak checkers see the kept context.
extern HostContext* gKeptMainStandby;
HostContext* gKeptMainStandby = nullptr;

namespace {

std::atomic<std::uint64_t> gNextContextId{1};
std::atomic<int> gNextSlotId{0};

// Taken during static initialisation, which runs on the main thread.
const std::thread::id gMainThread = std::this_thread::get_id();

// Plain pointers only, so that they stay readable while the thread's other
// thread-local objects are being destroyed.
using ContextDetail::tCurrent;
constinit thread_local HostContext::Bind* tTop = nullptr;
constinit thread_local HostContext* tStandby = nullptr;
constinit thread_local bool tStandbyGone = false;

/// Owns the thread's standby environment. The main thread's is never destroyed:
/// exit handlers and the destructors of statics (a crash line logged on the way
/// out, the services' last flush) still reach it after this thread's
/// thread-local objects are gone. Other threads' go when the thread ends.
struct StandbyOwner {
    std::unique_ptr<HostContext> context;
    ~StandbyOwner() {
        if (!context) return;
        if (std::this_thread::get_id() == gMainThread) {
            gKeptMainStandby = context.release(); // still reachable: not a leak
            return;
        }
        context.reset();
        tStandby = nullptr;
        tStandbyGone = true;
        if (!tTop) tCurrent = nullptr;
    }
};

/// SDL keeps per-thread data (its error text) that it frees only for threads it
/// made itself. A thread that bound a context may have used SDL through the
/// platform services; what SDL kept for it goes when the thread ends.
struct ThreadEnd {
    ~ThreadEnd() {
        if (std::this_thread::get_id() != gMainThread) SDL_TLSCleanup();
    }
};

void NoteThreadUsesContexts() {
    thread_local ThreadEnd end;
    (void)end;
}

} // namespace

HostContext::HostContext() : _id(gNextContextId.fetch_add(1)), _environment(this) {}

HostContext::HostContext(HostContext& environment)
    : _id(gNextContextId.fetch_add(1)), _environment(&environment.environment()) {}

HostContext::~HostContext() {
    // Torn down while current, newest first: a destructor that reaches for its
    // context's state (a last save, a listener going away) finds this context's.
    // Something made during the teardown goes in a later round.
    Bind self(*this);
    for (int rounds = 0; rounds < 4 * kMaxSlots; ++rounds) {
        int id = -1;
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
        {
            std::lock_guard lock(_mutex);
            if (_order.empty()) break;
            id = _order.back();
            _order.pop_back();
            object = _slots[static_cast<std::size_t>(id)].exchange(nullptr, std::memory_order_acq_rel);
            destroy = _destroy[static_cast<std::size_t>(id)];
        }
        if (object && destroy) destroy(object);
    }
    KESTRUNE_ASSERT(_order.empty(), "context state keeps making itself again while it is torn down");
    // A listener left behind would be called inside an environment that is gone.
    if (isEnvironment()) Log::ForgetEnvironment(_id);
}

int HostContext::NewSlotId() {
    const int id = gNextSlotId.fetch_add(1);
    // Past the cap a slot would lie outside every context's table. The count is
    // fixed by the program's code, so this shows on the first run of a build that
    // needs more, in every build type.
    if (id >= kMaxSlots) {
        std::fprintf(stderr,
                     "HostContext: this program holds more than %d pieces of context state (ContextLocal, "
                     "ContextValue); raise HostContext::kMaxSlots (engine/platform/HostContext.h)\n",
                     kMaxSlots);
        std::abort();
    }
    return id;
}

void* HostContext::MakeSlot(int id, void* (*make)(), void (*destroy)(void*)) {
    // Made under the lock, which is recursive: a constructor may reach for other
    // state of this context on the same thread, while a worker of the same
    // environment waits rather than making a second one.
    std::lock_guard lock(_mutex);
    auto& slot = _slots[static_cast<std::size_t>(id)];
    if (void* p = slot.load(std::memory_order_acquire)) return p;
    void* p = make();
    _destroy[static_cast<std::size_t>(id)] = destroy;
    _order.push_back(id);
    slot.store(p, std::memory_order_release);
    return p;
}

HostContext& HostContext::Standby() {
    if (tStandby) return *tStandby;
    if (tStandbyGone) {
        // Reached from a destructor after the thread's standby went away: a fresh
        // environment that lives for the process rather than a dangling one.
        static thread_local HostContext* late = nullptr;
        if (!late) late = new HostContext();
        tCurrent = tTop ? tTop->_context : late;
        return *late;
    }
    NoteThreadUsesContexts();
    thread_local StandbyOwner owner;
    if (!owner.context) owner.context = std::make_unique<HostContext>();
    tStandby = owner.context.get();
    if (!tTop) tCurrent = tStandby;
    return *tStandby;
}

void HostContext::Restack() { tCurrent = tTop ? tTop->_context : tStandby; }

HostContext::Bind::Bind(HostContext& context) : _context(&context), _below(tTop) {
    NoteThreadUsesContexts();
    tTop = this;
    Restack();
}

HostContext::Bind::~Bind() {
    // Usually the top; a host replaced by another one made before it went (a
    // unique_ptr assigned a new host) ends below the top.
    bool found = false;
    for (Bind** at = &tTop; *at; at = &(*at)->_below) {
        if (*at == this) {
            *at = _below;
            found = true;
            break;
        }
    }
    KESTRUNE_ASSERT(found, "a context is unbound on the thread that bound it (a host is destroyed where it was made)");
    (void)found;
    Restack();
}

} // namespace Kestrune::Engine
