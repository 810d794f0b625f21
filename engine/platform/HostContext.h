#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace Kestrune::Engine {

class HostContext;

namespace ContextDetail {
/// The context bound on this thread (null until it binds or asks for one). Plain,
/// so that reading it costs one thread-local load: the facades do it all the time.
extern constinit thread_local HostContext* tCurrent;
} // namespace ContextDetail

/// Which context a piece of state belongs to (see HostContext).
enum class ContextScope : std::uint8_t {
    /// The run of one host: what its frame loop changes and what points into its world.
    Run,
    /// The environment a host is set up in and that outlives it: paths, settings,
    /// registered scenes, installed services, loaded data. Shared by every host
    /// made in that environment.
    Environment,
};

/// The state behind the engine's static facades (`Time::deltaTime`, `Random::Range`,
/// `SceneManager::LoadScene`, `Prefs::GetInt`, ...), one object per host, so that two
/// hosts can run side by side on two threads without seeing each other.
///
/// Each thread has a current context; the facades read and change that one. A
/// thread that never bound one gets its own standby context, which holds what code
/// sets up before a host exists (and serves tools and tests that use the facades
/// without a host). A context is one of two kinds:
/// - an environment (`HostContext()`), which owns both kinds of state;
/// - a host's context (`HostContext(environment)`), which owns the run state and
///   reads and writes the environment state of the environment it was made in.
///
/// Every Host makes its own context in the environment current at its construction
/// and binds it for its lifetime. A tool that wants a clean environment for a piece
/// of work (one balance game) makes an environment and binds it first.
///
/// Run state: Time, Input, Random, the pending and active scene, the quit request,
/// HTTP transfers, the main-thread queue, the clock source of DateTime on the fixed
/// clock, the current host, world and physics, what is drawn, the event systems and
/// effects, and the game's singletons. Environment state: paths, prefs, product
/// settings and frame-rate cap, the scene registry, renderers and fonts, services,
/// and the data that upper layers load (see each facade's own comment).
///
/// Lifetimes: a context is bound on the thread that made it. Its state is made on
/// first use and destroyed with it, in the reverse order of creation, while it is
/// still current, so that destructors see their own context. A worker thread may
/// bind an environment for work it does on that environment's behalf (`Bind`), as
/// long as the environment outlives the worker.
class HostContext {
public:
    /// A new environment with its own run state.
    HostContext();
    /// A host's context: its own run state, in the environment of `environment`
    /// (which must outlive it).
    explicit HostContext(HostContext& environment);
    ~HostContext();
    HostContext(const HostContext&) = delete;
    HostContext& operator=(const HostContext&) = delete;

    /// The context bound on this thread, or the thread's standby environment.
    static HostContext& Current() {
        HostContext* c = ContextDetail::tCurrent;
        return c ? *c : Standby();
    }
    /// The environment this context belongs to (itself for an environment).
    HostContext& environment() const { return *_environment; }
    bool isEnvironment() const { return _environment == this; }
    /// Never reused within the process.
    std::uint64_t id() const { return _id; }

    /// Makes `context` current on this thread while it lives. Binds nest; one that
    /// ends out of order leaves the others as they were.
    class Bind {
    public:
        explicit Bind(HostContext& context);
        ~Bind();
        Bind(const Bind&) = delete;
        Bind& operator=(const Bind&) = delete;

    private:
        friend class HostContext;
        HostContext* _context;
        Bind* _below;
    };

    /// Slot storage behind ContextLocal; not for direct use. Each ContextLocal in
    /// the program takes a slot for good; one more than kMaxSlots stops the program
    /// with a line that says so.
    static constexpr int kMaxSlots = 128;
    static int NewSlotId();
    void* SlotAt(int id) const { return _slots[static_cast<std::size_t>(id)].load(std::memory_order_acquire); }
    void* MakeSlot(int id, void* (*make)(), void (*destroy)(void*));

    /// Null until this thread binds a context or asks for one.
    static HostContext* CurrentOrNull() { return ContextDetail::tCurrent; }

private:
    static HostContext& Standby();
    static void Restack();

    std::uint64_t _id;
    HostContext* _environment;
    std::array<std::atomic<void*>, kMaxSlots> _slots{};
    std::array<void (*)(void*), kMaxSlots> _destroy{};
    std::vector<int> _order;     ///< slots in the order they were made
    std::recursive_mutex _mutex; ///< making and dropping slots (workers may race the owner)
};

/// One piece of per-context state of type T, made (value-initialised) in each
/// context on first use. Define one at namespace scope (or as a function-local
/// static) per piece of state; `Get()` gives the current context's T.
template <class T, ContextScope S = ContextScope::Run>
class ContextLocal {
public:
    constexpr ContextLocal() = default;
    ContextLocal(const ContextLocal&) = delete;
    ContextLocal& operator=(const ContextLocal&) = delete;

    T& Get() const { return In(HostContext::Current()); }
    /// The T of a given context (its environment's for environment state).
    T& In(HostContext& context) const {
        HostContext& c = S == ContextScope::Environment ? context.environment() : context;
        const int id = Id();
        if (void* p = c.SlotAt(id)) return *static_cast<T*>(p);
        return *static_cast<T*>(c.MakeSlot(id, &Make, &Drop));
    }
    T& operator*() const { return Get(); }
    T* operator->() const { return &Get(); }

private:
    static void* Make() { return new T(); }
    static void Drop(void* p) { delete static_cast<T*>(p); }
    int Id() const {
        int id = _id.load(std::memory_order_acquire);
        if (id >= 0) return id;
        int fresh = HostContext::NewSlotId();
        // Two threads may race for the first id: the first one wins, the other id stays unused.
        if (_id.compare_exchange_strong(id, fresh, std::memory_order_acq_rel)) return fresh;
        return id;
    }
    mutable std::atomic<int> _id{-1};
};

/// A static data member that lives per context: `static inline
/// ContextValue<Foo*> instance;` reads and assigns like the plain member it
/// replaces (`instance = this`, `instance->Bar()`, `if (instance == this)`).
template <class T, ContextScope S = ContextScope::Run>
class ContextValue {
public:
    constexpr ContextValue() = default;
    ContextValue(const ContextValue&) = delete;

    /// The current context's value.
    T& value() const { return _local.Get(); }
    /// For a handle (a Ref, a smart pointer): its pointer, as the handle gives it.
    auto get() const requires requires(T& t) { t.get(); }
    { return value().get(); }
    operator T&() const { return value(); }
    template <class U>
    requires std::is_assignable_v<T&, U&&> ContextValue& operator=(U&& v) {
        value() = std::forward<U>(v);
        return *this;
    }
    ContextValue& operator=(const ContextValue& other) {
        value() = other.value();
        return *this;
    }
    /// A pointer, or a handle with its own `->` (a Ref), is passed through; any
    /// other value is reached by address.
    decltype(auto) operator->() const {
        if constexpr (std::is_pointer_v<T> || requires(T & t) { t.operator->(); })
            return value();
        else
            return &value();
    }
    template <class K>
    decltype(auto) operator[](K&& key) const {
        return value()[std::forward<K>(key)];
    }
    template <class... A>
        requires std::is_invocable_v<T&, A&&...>
    decltype(auto) operator()(A&&... args) const { return value()(std::forward<A>(args)...); }
    explicit operator bool() const requires requires(const T& t) { static_cast<bool>(t); }
    { return static_cast<bool>(value()); }
    template <class U>
        requires requires(const T& t, const U& u) { t == u; }
    bool operator==(const U& other) const { return value() == other; }

private:
    ContextLocal<T, S> _local;
};

} // namespace Kestrune::Engine
