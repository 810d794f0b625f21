#include "engine/sequence/Scheduler.h"

#include "engine/platform/Assert.h"
#include "engine/platform/Log.h"

#include <algorithm>

namespace Kestrune::Engine {

namespace {

// Game time is a sum of float frame times and a wait is now + a float number of
// seconds, so "the frame the clock reaches t" can land a rounding error short of
// t. Anything within this slack (far below any frame time) counts as reached.
constexpr double kDueSlack = 1e-5;

template <class T>
void EraseOne(std::vector<T*>& list, const T* item) {
    auto at = std::find(list.begin(), list.end(), item);
    if (at == list.end()) return;
    *at = list.back();
    list.pop_back();
}

} // namespace

Scheduler::Scheduler(SchedulerReporter& reporter) : _reporter(reporter) {}

Scheduler::~Scheduler() { Clear(); }

void Scheduler::Clear() {
    auto sequences = std::move(_sequences);
    auto finished = std::move(_finishedSequences);
    auto calls = std::move(_calls);
    _sequences.clear();
    _finishedSequences.clear();
    _calls.clear();
    _owners.clear();
    // The moved lists go here, with every list of this scheduler already empty.
}

const Scheduler::Timers* Scheduler::Find(const void* owner) const {
    auto it = _owners.find(owner);
    return it == _owners.end() ? nullptr : &it->second;
}

// ---- sequences ----

void Scheduler::Step(SequenceEntry& e, double now, long long frame) {
    e.sequence.Resume();
    auto& promise = e.sequence.Promise();
    if (promise.kind == WaitKind::Seconds)
        promise.wakeTime = now + static_cast<double>(promise.seconds);
    else if (promise.kind == WaitKind::NextFrame)
        promise.frame = frame;
    if (promise.exception) {
        std::string what = Log::WhatOf(promise.exception);
        promise.exception = nullptr;
        // The trace was taken inside the coroutine, where it failed; the resume
        // point here would be the same for every sequence.
        std::string trace = promise.stackTrace.empty() ? Log::CaptureStackTrace(1) : std::move(promise.stackTrace);
        promise.stackTrace.clear();
        e.stopped = true;
        _reporter.SequenceFailed(e.owner, *e.ownerAlive, e.name, what, trace);
        return;
    }
    if (e.sequence.Done()) e.stopped = true;
}

bool Scheduler::Start(const void* owner, std::shared_ptr<bool> ownerAlive, const std::string& name, Sequence sequence,
                      double now, long long frame) {
    if (!owner || !ownerAlive || !*ownerAlive || !sequence.Valid()) return false;
    auto entry =
        std::make_unique<SequenceEntry>(SequenceEntry{owner, std::move(ownerAlive), name, std::move(sequence)});
    SequenceEntry* e = entry.get();
    _sequences.push_back(std::move(entry));
    _owners[owner].sequences.push_back(e);
    Step(*e, now, frame);
    return !e->stopped;
}

void Scheduler::Stop(const void* owner, const std::string& name) {
    if (const Timers* t = Find(owner))
        for (SequenceEntry* e : t->sequences)
            if (e->name == name) e->stopped = true;
}

void Scheduler::StopAll(const void* owner) {
    if (const Timers* t = Find(owner))
        for (SequenceEntry* e : t->sequences) e->stopped = true;
}

bool Scheduler::IsRunning(const void* owner, const std::string& name) const {
    if (const Timers* t = Find(owner))
        for (const SequenceEntry* e : t->sequences)
            if (e->name == name && !e->stopped && *e->ownerAlive) return true;
    return false;
}

std::size_t Scheduler::RunningSequenceCount() const {
    std::size_t n = 0;
    for (auto& e : _sequences)
        if (!e->stopped && *e->ownerAlive) ++n;
    return n;
}

void Scheduler::Resume(bool endOfFrame, double now, long long frame) {
    // Indices, not iterators: a sequence may start others, which wait for the next pass.
    const std::size_t n = _sequences.size();
    for (std::size_t i = 0; i < n; ++i) {
        SequenceEntry* e = _sequences[i].get();
        if (e->stopped) continue;
        if (!*e->ownerAlive) {
            e->stopped = true;
            continue;
        }
        auto& p = e->sequence.Promise();
        bool due = false;
        switch (p.kind) {
        case WaitKind::EndOfFrame: due = endOfFrame; break;
        case WaitKind::NextFrame: due = !endOfFrame && frame > p.frame; break;
        case WaitKind::Seconds: due = !endOfFrame && now + kDueSlack >= p.wakeTime; break;
        case WaitKind::Until: due = !endOfFrame && (!p.predicate || p.predicate()); break;
        case WaitKind::None: due = !endOfFrame; break;
        }
        if (due) Step(*e, now, frame);
    }
    // Free finished ones (never while one of them runs).
    PruneSequences();
}

void Scheduler::PruneSequences() {
    std::size_t keep = 0;
    const std::size_t n = _sequences.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto& e = _sequences[i];
        if (e->stopped || !*e->ownerAlive) {
            if (auto it = _owners.find(e->owner); it != _owners.end()) {
                EraseOne(it->second.sequences, e.get());
                if (it->second.sequences.empty() && it->second.calls.empty()) _owners.erase(it);
            }
            _finishedSequences.push_back(std::move(e));
        } else {
            if (keep != i) _sequences[keep] = std::move(e);
            ++keep;
        }
    }
    if (keep == n) return;
    _sequences.erase(_sequences.begin() + static_cast<std::ptrdiff_t>(keep), _sequences.end());
    _finishedSequences.clear();
}

// ---- delayed calls ----

void Scheduler::Invoke(const void* owner, std::shared_ptr<bool> ownerAlive, const std::string& name, double due,
                       std::function<void()> fn) {
    if (!owner || !ownerAlive || !*ownerAlive) return;
    auto call = std::make_unique<DelayedCall>(DelayedCall{owner, std::move(ownerAlive), name, due, std::move(fn)});
    _owners[owner].calls.push_back(call.get());
    _calls.push_back(std::move(call));
}

void Scheduler::Cancel(const void* owner, const std::string& name) {
    if (const Timers* t = Find(owner))
        for (DelayedCall* d : t->calls)
            if (d->name == name) d->done = true;
}

void Scheduler::CancelAll(const void* owner) {
    if (const Timers* t = Find(owner))
        for (DelayedCall* d : t->calls) d->done = true;
}

bool Scheduler::IsInvoking(const void* owner, const std::string& name) const {
    if (const Timers* t = Find(owner))
        for (const DelayedCall* d : t->calls)
            if (d->name == name && !d->done && *d->ownerAlive) return true;
    return false;
}

std::size_t Scheduler::PendingCallCount() const {
    std::size_t n = 0;
    for (auto& d : _calls)
        if (!d->done && *d->ownerAlive) ++n;
    return n;
}

void Scheduler::RunDue(double now) {
    if (_calls.empty()) return;
    const std::size_t n = _calls.size();
    bool anyDone = false;
    for (std::size_t i = 0; i < n; ++i) {
        DelayedCall& d = *_calls[i];
        if (d.done || !*d.ownerAlive) {
            anyDone = true;
            continue;
        }
        if (now + kDueSlack < d.due) continue;
        d.done = true;
        anyDone = true;
        auto fn = std::move(d.fn); // the list may grow while it runs
        if (!fn) continue;
        try {
            fn();
        } catch (...) {
            _reporter.CallFailed(d.owner, std::current_exception());
        }
    }
    if (anyDone) PruneCalls();
}

void Scheduler::PruneCalls() {
    // Out of the lists first, then freed: a cancelled call's function may hold
    // something whose destructor asks for another call.
    std::vector<std::unique_ptr<DelayedCall>> dropped;
    std::size_t keep = 0;
    const std::size_t n = _calls.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto& d = _calls[i];
        if (d->done || !*d->ownerAlive) {
            if (auto it = _owners.find(d->owner); it != _owners.end()) {
                EraseOne(it->second.calls, d.get());
                if (it->second.sequences.empty() && it->second.calls.empty()) _owners.erase(it);
            }
            dropped.push_back(std::move(d));
        } else {
            if (keep != i) _calls[keep] = std::move(d);
            ++keep;
        }
    }
    if (keep == n) return;
    _calls.erase(_calls.begin() + static_cast<std::ptrdiff_t>(keep), _calls.end());
}

// ---- owners ----

void Scheduler::Forget(const void* owner) {
    auto it = _owners.find(owner);
    if (it == _owners.end()) return;
    for (SequenceEntry* e : it->second.sequences) e->stopped = true;
    for (DelayedCall* d : it->second.calls) d->done = true;
    // The entries stay in the run lists until the next prune; only the key goes,
    // so that an object made later at the same address starts with nothing.
    _owners.erase(it);
}

void Scheduler::Prune() {
    PruneSequences();
    PruneCalls();
    KESTRUNE_ASSERT(_owners.size() <= _sequences.size() + _calls.size(), "an owner key outlived everything it had");
}

} // namespace Kestrune::Engine
