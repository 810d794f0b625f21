#include "engine/core/Object.h"

#include <atomic>

namespace Kestrune::Engine {

namespace {
int NextId() {
    // Process-wide, so that an id is never reused, not even by a host on another thread.
    static std::atomic<int> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

Object::Object() : _id(NextId()), _alive(std::make_shared<bool>(true)) {}

Object::~Object() { *_alive = false; }

} // namespace Kestrune::Engine
