#pragma once
#include <functional>
#include <memory>

namespace Kestrune::Engine {

/// Work that must run on the main thread of a host, posted from anywhere (SDK
/// stand-ins, worker threads). The host drains its queue once per frame, before
/// input is polled, by swapping it out first: work posted while the queue runs
/// waits for the next frame. Each host has its own queue (run state of its
/// context, see HostContext).
class MainThread {
public:
    struct QueueState;

    /// A handle on one host's queue that any thread may keep and post to. Work
    /// posted after that host has gone is dropped.
    class Queue {
    public:
        Queue() = default;
        void Post(std::function<void()> work) const;
        bool valid() const { return !_state.expired(); }

    private:
        friend class MainThread;
        std::weak_ptr<QueueState> _state;
    };

    /// Posts to the queue of the current context (the running host when called on
    /// its thread). From another thread, post through a Queue taken on the host's.
    static void Post(std::function<void()> work);
    /// The current context's queue.
    static Queue Here();
    /// Runs what was queued before the call; returns how many items ran.
    static int Drain();
    static void Clear();
};

} // namespace Kestrune::Engine
