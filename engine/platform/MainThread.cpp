/*
 * Keeps one queue of callbacks per host context, filled from any thread and run in batches by
 * Drain. Post reaches the queue through the calling context, while Here hands out a weak handle
 * that another thread can post through. The queue's mutex guards each push and swap, and is
 * released before callbacks run.
 */
#include "engine/platform/MainThread.h"

#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"

#include <exception>
#include <mutex>
#include <string>
#include <vector>

namespace Kestrune::Engine {

struct MainThread::QueueState {
    std::mutex mutex;
    std::vector<std::function<void()>> work;

    void Push(std::function<void()> w) {
        std::lock_guard lock(mutex);
        work.push_back(std::move(w));
    }
};

namespace {
struct Slot {
    std::shared_ptr<MainThread::QueueState> queue = std::make_shared<MainThread::QueueState>();
};
constinit ContextLocal<Slot> gQueue;
MainThread::QueueState& Q() { return *gQueue.Get().queue; }
} // namespace

void MainThread::Queue::Post(std::function<void()> work) const {
    // The locked pointer owns the queue for the length of the push, so the queue cannot be
    // destroyed halfway.
    if (auto state = _state.lock()) state->Push(std::move(work));
}

void MainThread::Post(std::function<void()> work) { Q().Push(std::move(work)); }

MainThread::Queue MainThread::Here() {
    Queue q;
    q._state = gQueue.Get().queue;
    return q;
}

int MainThread::Drain() {
    auto& q = Q();
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(q.mutex);
        // Swapped out so that an item can itself call Post without deadlocking on this mutex.
        work.swap(q.work);
    }
    // One failing item is logged and the rest still run: they were already taken
    // out of the queue and would be lost otherwise.
    for (auto& w : work) {
        try {
            if (w) w();
        } catch (const std::exception& e) {
            Log::Exception(std::string("[MainThread.Drain] posted work failed: ") + e.what());
        } catch (...) {
            Log::Exception("[MainThread.Drain] posted work failed");
        }
    }
    return static_cast<int>(work.size());
}

void MainThread::Clear() {
    auto& q = Q();
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(q.mutex);
        dropped.swap(q.work);
    }
}

} // namespace Kestrune::Engine
