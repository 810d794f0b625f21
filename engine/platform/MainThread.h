#pragma once
#include <functional>

namespace Kestrune::Engine {

/// Work that must run on the main thread, posted from anywhere (SDK stand-ins,
/// worker threads). The host drains the queue once per frame, before input is
/// polled, by swapping it out first: work posted while the queue runs waits for
/// the next frame.
class MainThread {
public:
    static void Post(std::function<void()> work);
    /// Runs what was queued before the call; returns how many items ran.
    static int Drain();
    static void Clear();
};

} // namespace Kestrune::Engine
