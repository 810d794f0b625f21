#include "engine/sequence/Sequence.h"

#include "engine/loop/Time.h"
#include "engine/platform/Log.h"

namespace Kestrune::Engine {

Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(Wait::Seconds w) {
    kind = WaitKind::Seconds;
    wakeTime = Time::timeAsDouble() + static_cast<double>(w.seconds);
    return Awaiter{this};
}

Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(Wait::NextFrame) {
    kind = WaitKind::NextFrame;
    frame = Time::frameCount();
    return Awaiter{this};
}

Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(Wait::EndOfFrame) {
    kind = WaitKind::EndOfFrame;
    return Awaiter{this};
}

Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(Wait::Until w) {
    kind = WaitKind::Until;
    predicate = std::move(w.predicate);
    return Awaiter{this};
}

void Sequence::promise_type::unhandled_exception() noexcept {
    exception = std::current_exception();
    try {
        stackTrace = Log::CaptureStackTrace(1);
    } catch (...) {
        stackTrace.clear(); // out of memory: the host logs its own trace instead
    }
}

void Sequence::Resume() {
    if (!_h || _h.done()) return;
    _h.promise().kind = WaitKind::None;
    _h.resume();
}

} // namespace Kestrune::Engine
