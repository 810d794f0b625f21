#include "engine/platform/Log.h"

#include "engine/platform/Demangle.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/StderrGate.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <execinfo.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace Kestrune::Engine {

namespace {

struct ListenerEntry {
    std::size_t id;
    Log::Listener fn;
    /// The environment that was current where the listener was added.
    HostContext* environment = nullptr;
    std::uint64_t environmentId = 0;
};

// Listeners running on this thread. Per thread, so that a line logged by a
// listener does not recurse into it, while another thread's lines still reach it.
thread_local std::vector<std::size_t> tRunning;

struct RunningMark {
    explicit RunningMark(std::size_t id) { tRunning.push_back(id); }
    ~RunningMark() { tRunning.pop_back(); }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;
};

struct LogState {
    std::recursive_mutex mutex;
    std::vector<std::shared_ptr<ListenerEntry>> listeners;
    std::size_t nextId = 1;
    std::atomic<bool> muted{false};
};

LogState& State() {
    static LogState* state = new LogState(); // lives for the process, also during static destruction
    return *state;
}

#ifndef __EMSCRIPTEN__
std::string ReadableFrame(const char* symbol) {
    // backtrace_symbols gives "binary(mangled+0x12) [0x...]".
    std::string s(symbol);
    auto open = s.find('(');
    auto plus = s.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus <= open + 1) return s;
    const std::string mangled = s.substr(open + 1, plus - open - 1);
    std::string readable = Demangle(mangled.c_str());
    if (readable == mangled) return s;
    return readable + " " + s.substr(s.find(')') + 1);
}
#endif

} // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
    case LogType::Log: return "Log";
    case LogType::Warning: return "Warning";
    case LogType::Error: return "Error";
    case LogType::Exception: return "Exception";
    case LogType::Assert: return "Assert";
    }
    return "Log";
}

__attribute__((noinline)) std::string Log::CaptureStackTrace(int skipFrames) {
#ifdef __EMSCRIPTEN__
    // The page's own stack text, one "at function" line per frame (wasm frames included).
    int size = emscripten_get_callstack(EM_LOG_JS_STACK | EM_LOG_NO_PATHS, nullptr, 0);
    if (size <= 0) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    emscripten_get_callstack(EM_LOG_JS_STACK | EM_LOG_NO_PATHS, text.data(), size);
    text.resize(std::strlen(text.c_str()));
    std::string out;
    std::size_t pos = 0;
    for (int line = 0; pos < text.size(); ++line) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        if (line > skipFrames) out += text.substr(pos, end - pos) + '\n'; // the first line is this function
        pos = end + 1;
    }
    return out;
#else
    void* frames[64];
    int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    std::string out;
    if (symbols == nullptr) return out;
    for (int i = skipFrames; i < count; ++i) {
        out += ReadableFrame(symbols[i]);
        out += '\n';
    }
    std::free(symbols);
    return out;
#endif
}

namespace {

#ifndef __EMSCRIPTEN__
/// The trace from the frame that returns to `caller` outward. `caller` is a log entry
/// point's own return address, so the log's frames are dropped however many there
/// are: a tail jump or an inlined helper cannot take the caller's frame with them.
std::string TraceFrom(const void* caller) {
    void* frames[64];
    const int count = backtrace(frames, 64);
    int first = 1;
    for (int i = 0; i < count; ++i)
        if (frames[i] == caller) {
            first = i;
            break;
        }
    char** symbols = backtrace_symbols(frames, count);
    std::string out;
    if (symbols == nullptr) return out;
    for (int i = first; i < count; ++i) {
        out += ReadableFrame(symbols[i]);
        out += '\n';
    }
    std::free(symbols);
    return out;
}
// Used only in the (never inlined) entry points below, each of which captures for itself.
#define KESTRUNE_CALLER_TRACE() TraceFrom(__builtin_return_address(0))
#else
// The page's stack has no tail calls: the entry point is the frame above the capture.
#define KESTRUNE_CALLER_TRACE() Log::CaptureStackTrace(2)
#endif

bool TakesTrace(LogType type, std::string_view stackTrace) {
    return stackTrace.empty() && (type == LogType::Error || type == LogType::Exception);
}

} // namespace

__attribute__((noinline)) void Log::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    if (TakesTrace(type, stackTrace)) {
        const std::string trace = KESTRUNE_CALLER_TRACE();
        WriteWithTrace(type, message, trace);
    } else {
        WriteWithTrace(type, message, stackTrace);
    }
}

void Log::WriteWithTrace(LogType type, std::string_view message, std::string_view stackTrace) {
    std::string condition(message);
    std::string trace(stackTrace);

    auto& state = State();
    if (!state.muted.load()) {
        // An error's trace goes to the listeners only; stderr keeps to one line.
        const std::string text =
            StderrGate::Shared().Pass(type, condition, type != LogType::Error ? trace : std::string());
        if (!text.empty()) std::fputs(text.c_str(), stderr);
    }
    std::vector<std::shared_ptr<ListenerEntry>> snapshot;
    {
        std::lock_guard lock(state.mutex);
        snapshot = state.listeners;
    }
    // A line belongs to the environment of the thread's context, and reaches
    // only the listeners added in that environment: two hosts on two threads do not
    // hear each other. A thread that never used a context (a worker computing for
    // someone) reaches every listener, each called inside its own environment, so
    // that what it does there (a crash line into its services) lands where it
    // belongs.
    const HostContext* here = HostContext::CurrentOrNull();
    const std::uint64_t hereId = here ? here->environment().id() : 0;
    for (auto& entry : snapshot) {
        if (here && entry->environmentId != hereId) continue;
        if (std::find(tRunning.begin(), tRunning.end(), entry->id) != tRunning.end()) continue;
        RunningMark mark(entry->id);
        if (here) {
            entry->fn(condition, trace, type);
        } else {
            HostContext::Bind inside(*entry->environment);
            entry->fn(condition, trace, type);
        }
    }
}

void Log::Info(std::string_view message) { Write(LogType::Log, message); }
void Log::Warning(std::string_view message) { Write(LogType::Warning, message); }
__attribute__((noinline)) void Log::Error(std::string_view message) {
    const std::string trace = KESTRUNE_CALLER_TRACE();
    WriteWithTrace(LogType::Error, message, trace);
}
__attribute__((noinline)) void Log::Exception(std::string_view message, std::string_view stackTrace) {
    if (TakesTrace(LogType::Exception, stackTrace)) {
        const std::string trace = KESTRUNE_CALLER_TRACE();
        WriteWithTrace(LogType::Exception, message, trace);
    } else {
        WriteWithTrace(LogType::Exception, message, stackTrace);
    }
}
void Log::Assert(std::string_view message) { Write(LogType::Assert, message); }

std::size_t Log::AddListener(Listener listener) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    auto entry = std::make_shared<ListenerEntry>();
    entry->id = state.nextId++;
    entry->fn = std::move(listener);
    entry->environment = &HostContext::Current().environment();
    entry->environmentId = entry->environment->id();
    state.listeners.push_back(entry);
    return entry->id;
}

void Log::RemoveListener(std::size_t id) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.listeners, [id](const auto& e) { return e->id == id; });
}

void Log::ForgetEnvironment(std::uint64_t environmentId) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.listeners, [environmentId](const auto& e) { return e->environmentId == environmentId; });
}

void Log::ClearListeners() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.listeners.clear();
}

void Log::SetMuted(bool muted) { State().muted = muted; }
bool Log::IsMuted() { return State().muted.load(); }

std::string Log::WhatOf(const std::exception_ptr& ex) {
    try {
        std::rethrow_exception(ex);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {}
    return "unknown exception";
}

} // namespace Kestrune::Engine
