#pragma once
#include "engine/sequence/Sequence.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Kestrune::Engine {

/// How the scheduler tells its user about failures, in the user's own words (the
/// world names the behaviour and its object).
class SchedulerReporter {
public:
    virtual ~SchedulerReporter() = default;
    /// A sequence ended with an exception; `trace` was taken where it was thrown.
    virtual void SequenceFailed(const void* owner, bool ownerAlive, const std::string& name, const std::string& what,
                                const std::string& trace) = 0;
    /// A delayed call threw.
    virtual void CallFailed(const void* owner, const std::exception_ptr& error) = 0;
};

/// The sequences and named delayed calls of a world, keyed per owner (a
/// behaviour): stopping or cancelling by name looks only at that owner's own, and
/// forgetting an owner ends all of it at once.
///
/// The frame passes walk everything in the order it was started (sequences) or
/// asked for (delayed calls), over a snapshot: what a callback starts waits for the
/// next pass, what it stops or cancels is skipped. An owner is known by its address
/// and its life token: nothing of an owner whose token turned false runs again.
///
/// Coroutine frames are destroyed only after their entry has left every list, so
/// a local's destructor may start, stop and query freely.
class Scheduler {
public:
    explicit Scheduler(SchedulerReporter& reporter);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // --- sequences ---
    /// Starts `sequence` for `owner` and runs it at once (at game time `now`, in
    /// frame `frame`) up to its first wait. Returns false when it already ended
    /// there (finished or threw).
    bool Start(const void* owner, std::shared_ptr<bool> ownerAlive, const std::string& name, Sequence sequence,
               double now, long long frame);
    /// Ends every running sequence of that name of the owner.
    void Stop(const void* owner, const std::string& name);
    void StopAll(const void* owner);
    bool IsRunning(const void* owner, const std::string& name) const;
    std::size_t RunningSequenceCount() const;
    /// Phase 4 (endOfFrame false) or 7: resumes what is due at game time `now` in
    /// frame `frame`, then frees what ended.
    void Resume(bool endOfFrame, double now, long long frame);

    // --- delayed calls ---
    /// Runs `fn` once in the first pass at or after game time `due`.
    void Invoke(const void* owner, std::shared_ptr<bool> ownerAlive, const std::string& name, double due,
                std::function<void()> fn);
    /// Cancels every pending call of that name of the owner (none: a no-op).
    void Cancel(const void* owner, const std::string& name);
    void CancelAll(const void* owner);
    bool IsInvoking(const void* owner, const std::string& name) const;
    std::size_t PendingCallCount() const;
    /// Phase 4: runs the calls whose time has come at game time `now`.
    void RunDue(double now);

    /// The owner is being destroyed: its sequences end and its calls are cancelled.
    void Forget(const void* owner);
    /// Frees what ended or was cancelled (the end-of-frame flush).
    void Prune();
    /// Anything in the lists at all (cheap: a frame with nothing to resume or run
    /// skips its passes).
    bool hasSequences() const { return !_sequences.empty(); }
    bool hasCalls() const { return !_calls.empty(); }
    /// Drops everything at once (the world is going away). The lists are empty
    /// before the first coroutine frame is destroyed.
    void Clear();

private:
    struct SequenceEntry {
        const void* owner;
        std::shared_ptr<bool> ownerAlive;
        std::string name;
        Sequence sequence;
        bool stopped = false;
    };
    struct DelayedCall {
        const void* owner;
        std::shared_ptr<bool> ownerAlive;
        std::string name;
        double due;
        std::function<void()> fn;
        bool done = false;
    };
    /// What one owner has, in the order it came.
    struct Timers {
        std::vector<SequenceEntry*> sequences;
        std::vector<DelayedCall*> calls;
    };

    /// Runs the sequence up to its next wait, at game time `now` in frame `frame`.
    void Step(SequenceEntry& entry, double now, long long frame);
    void PruneSequences();
    void PruneCalls();
    const Timers* Find(const void* owner) const;

    SchedulerReporter& _reporter;
    /// An owner's key goes as soon as it has nothing left (or is forgotten), so an
    /// object made later at the same address starts with nothing.
    std::unordered_map<const void*, Timers> _owners;
    std::vector<std::unique_ptr<SequenceEntry>> _sequences;
    std::vector<std::unique_ptr<SequenceEntry>> _finishedSequences;
    std::vector<std::unique_ptr<DelayedCall>> _calls;
};

} // namespace Kestrune::Engine
