#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Kestrune::Engine {

/// What a suspended sequence waits for.
enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, Until };

namespace Wait {
/// Resumes on the first frame whose game time reaches now + seconds.
struct Seconds {
    float seconds;
};
/// Resumes in the sequence phase of the next frame.
struct NextFrame {};
/// Resumes after this frame has been rendered.
struct EndOfFrame {};
/// Resumes in the first sequence phase in which the predicate holds (tested once a frame).
struct Until {
    std::function<bool()> predicate;
};
} // namespace Wait

/// A routine run by the frame loop: a C++20 coroutine started on a behaviour
/// (`Behaviour::StartSequence`) that runs at once up to its first wait and is then
/// resumed by the host on the main thread. It ends with its owner.
///
/// Write sequences as member functions or as free functions that take their
/// arguments by value; never as capturing lambdas, whose captures are gone before
/// the coroutine resumes.
///
/// GCC 12 destroys twice a temporary with a destructor that lives inside a
/// co_await expression (for example `co_await Wait::Until{[sp] {...}}` with a
/// captured shared_ptr). Give such a predicate plain captures (raw pointers and
/// values without destructors), or name the Wait::Until as a local first.
class Sequence {
public:
    struct promise_type {
        WaitKind kind = WaitKind::None;
        /// A Seconds wait's length. Whoever resumes the sequence (the scheduler)
        /// turns it into `wakeTime` when the sequence has suspended, and notes the
        /// frame of a NextFrame wait: it knows the time and the frame already.
        float seconds = 0.f;
        double wakeTime = 0.0; ///< game time at which a Seconds wait ends
        long long frame = 0;   ///< frame in which a NextFrame wait began
        std::function<bool()> predicate;
        std::exception_ptr exception;
        /// Where the exception left the coroutine's body, taken before the stack
        /// unwinds into the host.
        std::string stackTrace;

        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        struct Awaiter {
            promise_type* promise;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };

        Awaiter await_transform(Wait::Seconds w);
        Awaiter await_transform(Wait::NextFrame);
        Awaiter await_transform(Wait::EndOfFrame);
        Awaiter await_transform(Wait::Until w);

        /// Any pending request with an IsDone() (for example an HTTP request) can be
        /// awaited; the sequence resumes in the first frame in which it is done.
        template <class R>
            requires requires(R r) { r->IsDone(); }
        Awaiter await_transform(R request) {
            kind = WaitKind::Until;
            predicate = [request] { return request->IsDone(); };
            return Awaiter{this};
        }
    };

    Sequence() = default;
    explicit Sequence(std::coroutine_handle<promise_type> h) : _h(h) {}
    Sequence(Sequence&& o) noexcept : _h(std::exchange(o._h, nullptr)) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            _h = std::exchange(o._h, nullptr);
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    bool Valid() const { return static_cast<bool>(_h); }
    bool Done() const { return !_h || _h.done(); }
    promise_type& Promise() const { return _h.promise(); }
    /// Runs the coroutine up to its next wait (or its end).
    void Resume() {
        if (!_h || _h.done()) return;
        _h.promise().kind = WaitKind::None;
        _h.resume();
    }
    void Reset() {
        if (_h) _h.destroy();
        _h = nullptr;
    }

private:
    std::coroutine_handle<promise_type> _h;
};

} // namespace Kestrune::Engine
