#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace Kestrune::Engine {

/// Listeners of a UI event (a button's click, a slider's value change). Listeners
/// run in the order they were added. One that is added while the event runs first
/// hears the next one; one that is removed while it runs is not called any more.
template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    /// Returns an id for RemoveListener.
    int AddListener(Listener listener) {
        _listeners.push_back({_next, std::move(listener)});
        return _next++;
    }
    void RemoveListener(int id) {
        for (auto& l : _listeners)
            if (l.id == id) l.fn = nullptr;
    }
    void RemoveAllListeners() {
        for (auto& l : _listeners) l.fn = nullptr;
    }
    int listenerCount() const {
        int n = 0;
        for (auto& l : _listeners) n += l.fn ? 1 : 0;
        return n;
    }
    void Invoke(Args... args) {
        ++_depth;
        const std::size_t n = _listeners.size();
        for (std::size_t i = 0; i < n; ++i) {
            // Copy: the listener may remove itself (or everything) while it runs.
            Listener fn = _listeners[i].fn;
            if (fn) fn(args...);
        }
        if (--_depth == 0) std::erase_if(_listeners, [](const Entry& e) { return !e.fn; });
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> _listeners;
    int _next = 1;
    int _depth = 0;
};

} // namespace Kestrune::Engine
