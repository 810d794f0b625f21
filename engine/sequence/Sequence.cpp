/*
 * Stores what each co_await asked for in the coroutine's promise, where whoever resumes the
 * sequence reads the kind and its data; the awaiters only suspend.
 */
#include "engine/sequence/Sequence.h"

#include "engine/platform/Log.h"

namespace Kestrune::Engine {

Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(Wait::Seconds w) {
    kind = WaitKind::Seconds;
    seconds = w.seconds;
    return Awaiter{this};
}

Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(Wait::NextFrame) {
    kind = WaitKind::NextFrame;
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

// Runs while the escaped exception is still being handled, so current_exception() returns it.
// Being noexcept, it must swallow a failed trace capture, or the program would terminate.
void Sequence::promise_type::unhandled_exception() noexcept {
    exception = std::current_exception();
    try {
        stackTrace = Log::CaptureStackTrace(1);
    } catch (...) {
        stackTrace.clear(); // out of memory: the host logs its own trace instead
    }
}

} // namespace Kestrune::Engine
