#include "engine/platform/MainThread.h"

#include <mutex>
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
    for (auto& w : work) w();
    return static_cast<int>(work.size());
}

void MainThread::Clear() {
    std::lock_guard lock(Mutex());
    Queue().clear();
}

} // namespace Kestrune::Engine
