#include "engine/platform/MainThread.h"

#include "engine/platform/Log.h"

#include <exception>
#include <mutex>
#include <string>
#include <vector>

namespace Kestrune::Engine {

namespace {
std::mutex& Mutex() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& Queue() {
    static std::vector<std::function<void()>> q;
    return q;
}
} // namespace

void MainThread::Post(std::function<void()> work) {
    std::lock_guard lock(Mutex());
    Queue().push_back(std::move(work));
}

int MainThread::Drain() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(Mutex());
        work.swap(Queue());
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
    std::lock_guard lock(Mutex());
    Queue().clear();
}

} // namespace Kestrune::Engine
