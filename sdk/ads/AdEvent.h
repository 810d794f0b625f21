#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Kestrune::Sdk {

/// One event of the mediation SDK: a list of handlers called in subscription order.
/// Handlers are never removed, as with the SDK we stand in for; a subscriber that
/// may die first must check its own liveness in the handler. A handler that
/// subscribes more handlers while the event is raised is not called this time.
template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;

    void Subscribe(Handler handler) {
        if (handler) _handlers.push_back(std::make_shared<Handler>(std::move(handler)));
    }
    AdEvent& operator+=(Handler handler) {
        Subscribe(std::move(handler));
        return *this;
    }

    /// Calls every handler with the arguments. Only the SDK side raises events.
    void Raise(Args... args) const {
        auto snapshot = _handlers; // a handler may subscribe while we walk
        for (const auto& h : snapshot) (*h)(args...);
    }

    std::size_t HandlerCount() const { return _handlers.size(); }

private:
    std::vector<std::shared_ptr<Handler>> _handlers;
};

} // namespace Kestrune::Sdk
