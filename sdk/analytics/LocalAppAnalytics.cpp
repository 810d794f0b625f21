#include "sdk/analytics/LocalAppAnalytics.h"

#include "engine/loop/Time.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/Paths.h"

#ifndef __EMSCRIPTEN__
#include <execinfo.h>
#endif
#include <signal.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace Kestrune::Sdk {

namespace {

constexpr const char* NameRule =
    "a name is 1 to 40 letters, digits or _, starts with a letter and does not start with firebase_, google_ or ga_";

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

/// Characters, not bytes: UTF-8 continuation bytes do not start a character.
std::size_t CharacterCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

nlohmann::ordered_json ToJson(const Parameter& p) {
    nlohmann::ordered_json j;
    j["name"] = p.name;
    j["type"] = ParameterTypeName(p.type());
    if (p.isNullText())
        j["value"] = nullptr;
    else if (const auto* text = std::get_if<std::string>(&p.value))
        j["value"] = *text;
    else if (const auto* integer = std::get_if<std::int64_t>(&p.value))
        j["value"] = *integer;
    else
        j["value"] = std::get<double>(p.value);
    return j;
}

std::string ResolveDirectory(const std::string& directory) {
    return directory.empty() ? Engine::Paths::PersistentDataPath() : directory;
}

// Reserved event names, from the service's reference of its event constants
// ("The following event names are reserved and cannot be used"). ad_impression is
// not among them: it is the service's own predefined ad-impression event.
constexpr std::array<std::string_view, 31> kReservedEventNames = {"ad_activeview",
                                                                  "ad_click",
                                                                  "ad_exposure",
                                                                  "ad_query",
                                                                  "ad_reward",
                                                                  "adunit_exposure",
                                                                  "app_background",
                                                                  "app_clear_data",
                                                                  "app_exception",
                                                                  "app_remove",
                                                                  "app_store_refund",
                                                                  "app_store_subscription_cancel",
                                                                  "app_store_subscription_convert",
                                                                  "app_store_subscription_renew",
                                                                  "app_update",
                                                                  "app_upgrade",
                                                                  "dynamic_link_app_open",
                                                                  "dynamic_link_app_update",
                                                                  "dynamic_link_first_open",
                                                                  "error",
                                                                  "first_open",
                                                                  "first_visit",
                                                                  "in_app_purchase",
                                                                  "notification_dismiss",
                                                                  "notification_foreground",
                                                                  "notification_open",
                                                                  "notification_receive",
                                                                  "os_update",
                                                                  "session_start",
                                                                  "session_start_with_rollout",
                                                                  "user_engagement"};

std::uint32_t HashOf(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// ---- the fatal-signal line ----
//
// The handler may only use async-signal-safe calls: it writes a fixed text and the
// raw frames to a descriptor opened beforehand, then hands the signal on to the
// handler that was there before (the default one ends the process as before).

std::atomic<int> gCrashFd{-1};
std::atomic<const void*> gCrashOwner{nullptr};

#ifdef __EMSCRIPTEN__
// A page has no fatal signals: a trap ends the program through the page's abort
// handler, which shows the player a message and logs the reason.
void InstallFatalSignalHandler() {}
#else
constexpr std::array<int, 5> kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction gPrevious[kFatalSignals.size()];

const char* SignalName(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void WriteRaw(int fd, const char* text) { [[maybe_unused]] ssize_t n = ::write(fd, text, std::strlen(text)); }

void OnFatalSignal(int sig) {
    const int fd = gCrashFd.load();
    if (fd >= 0) {
        WriteRaw(fd, "[Fatal] ");
        WriteRaw(fd, SignalName(sig));
        WriteRaw(fd, ": the process is ending\n");
        void* frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
    }
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
        if (kFatalSignals[i] == sig) ::sigaction(sig, &gPrevious[i], nullptr);
    ::raise(sig);
}

// Taken during static initialisation, which runs on the main thread.
const std::thread::id gMainThread = std::this_thread::get_id();

void InstallFatalSignalHandler() {
    // A stack of its own, so that a stack overflow can still be reported. An
    // alternate stack belongs to one thread; it is the main thread's (the one the
    // game runs on), never that of a thread which ends while the process goes on
    // (an environment made on a worker): the thread's own end would still take it
    // for the stack it had before.
    static std::once_flag mainStack;
    if (std::this_thread::get_id() == gMainThread)
        std::call_once(mainStack, [] {
            static std::array<char, 64 * 1024> altStack;
            stack_t ss{};
            ss.ss_sp = altStack.data();
            ss.ss_size = altStack.size();
            ::sigaltstack(&ss, nullptr);
        });
    static std::once_flag once;
    std::call_once(once, [] {
        // backtrace loads its unwinder on first use, which allocates: done here,
        // never in the handler.
        void* warm[4];
        ::backtrace(warm, 4);
        struct sigaction sa {};
        sa.sa_handler = OnFatalSignal;
        sa.sa_flags = SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        for (std::size_t i = 0; i < kFatalSignals.size(); ++i) ::sigaction(kFatalSignals[i], &sa, &gPrevious[i]);
    });
}
#endif

void PointSignalLineAt(const void* owner, const std::string& path) {
    const int fd = Engine::OpenForAppend(path);
    const int old = gCrashFd.exchange(fd);
    gCrashOwner = owner;
    if (old >= 0) ::close(old);
}

} // namespace

LocalAppAnalytics::LocalAppAnalytics() : LocalAppAnalytics(Options{.fatalSignals = true}) {}

LocalAppAnalytics::LocalAppAnalytics(Options options) : _options(std::move(options)) {
    _options.directory = ResolveDirectory(_options.directory);
    _events = std::make_unique<EventFile>(_options.directory, "analytics/app.jsonl", "AppAnalytics",
                                          _options.flushBytes, _options.eventFileBytes);
    _crash = std::make_unique<EventFile>(_options.directory, "crash.log", "AppAnalytics", 0, CrashLogBytes);
    if (_options.fatalSignals) {
        InstallFatalSignalHandler();
        const std::string path = _crash->path();
        Engine::CreateDirectories(Engine::DirectoryOf(path));
        PointSignalLineAt(this, path);
        // After a rotation the descriptor would still name the old file.
        _crash->SetRotationListener([this, path] { PointSignalLineAt(this, path); });
    }
}

LocalAppAnalytics::~LocalAppAnalytics() {
    std::vector<std::thread> checks;
    {
        std::lock_guard lock(_mutex);
        checks.swap(_checks);
    }
    for (auto& t : checks)
        if (t.joinable()) t.join();
    if (gCrashOwner == this) {
        gCrashOwner = nullptr;
        const int fd = gCrashFd.exchange(-1);
        if (fd >= 0) ::close(fd);
    }
    Flush();
}

bool LocalAppAnalytics::IsReservedEventName(const std::string& name) {
    for (std::string_view reserved : kReservedEventNames)
        if (name == reserved) return true;
    return false;
}

bool LocalAppAnalytics::IsValidName(const std::string& name) {
    if (name.empty() || name.size() > MaxNameLength || !IsAsciiLetter(name.front())) return false;
    for (char c : name)
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '_') return false;
    for (const char* reserved : {"firebase_", "google_", "ga_"})
        if (name.starts_with(reserved)) return false;
    return true;
}

void LocalAppAnalytics::LogEvent(const std::string& name) { LogEvent(name, std::vector<Parameter>{}); }

void LocalAppAnalytics::LogEvent(const std::string& name, const std::string& parameterName, std::int64_t value) {
    LogEvent(name, std::vector<Parameter>{Parameter::Integer(parameterName, value)});
}

void LocalAppAnalytics::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    std::vector<Rejection> found;
    auto reject = [&](std::string parameter, Reason reason, std::string why) {
        std::string message = "[AppAnalytics] event \"" + name + "\": ";
        message += parameter.empty() ? why : "parameter \"" + parameter + "\" " + why;
        found.push_back({name, std::move(parameter), reason, std::move(message)});
    };

    std::string line;
    {
        std::lock_guard lock(_mutex);
        if (!IsValidName(name)) {
            reject({}, Reason::BadEventName, std::string("dropped: ") + NameRule);
        } else if (IsReservedEventName(name)) {
            reject({}, Reason::ReservedEventName, "dropped: the name is reserved by the service");
        } else if (!_eventParameters.contains(name) && _eventParameters.size() >= MaxEventNames) {
            reject({}, Reason::TooManyEventNames,
                   "dropped: " + std::to_string(MaxEventNames) +
                       " distinct event names are the most the service keeps");
        } else {
            std::unordered_set<std::string>& known = _eventParameters[name];
            nlohmann::ordered_json params = nlohmann::ordered_json::array();
            std::size_t overLimit = 0;
            for (const Parameter& p : parameters) {
                if (!IsValidName(p.name)) {
                    reject(p.name, Reason::BadParameterName, std::string("dropped: ") + NameRule);
                    continue;
                }
                if (const auto* text = std::get_if<std::string>(&p.value);
                    text && CharacterCount(*text) > MaxTextLength) {
                    reject(p.name, Reason::TextTooLong,
                           "dropped: its text has " + std::to_string(CharacterCount(*text)) + " characters, at most " +
                               std::to_string(MaxTextLength));
                    continue;
                }
                if (params.size() >= MaxParameters) {
                    ++overLimit;
                    continue;
                }
                if (!known.contains(p.name) && known.size() >= MaxUniqueParametersPerEvent) {
                    reject(p.name, Reason::TooManyParameters,
                           "cut: the event type has its " + std::to_string(MaxUniqueParametersPerEvent) +
                               " unique parameters already");
                    continue;
                }
                known.insert(p.name);
                params.push_back(ToJson(p));
            }
            if (overLimit > 0)
                reject({}, Reason::TooManyParameters,
                       std::to_string(overLimit) + " parameter(s) past the limit of " + std::to_string(MaxParameters) +
                           " dropped");
            nlohmann::ordered_json j;
            j["time"] = Engine::Time::realtimeSinceStartup();
            j["event"] = name;
            j["params"] = std::move(params);
            // Text from the game is not guaranteed to be UTF-8; a bad byte must not cost the event.
            line = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
            ++_accepted;
        }
        _rejections.insert(_rejections.end(), found.begin(), found.end());
    }
    for (const auto& r : found) Engine::Log::Warning(r.message);
    if (!line.empty()) _events->Append(line);
}

void LocalAppAnalytics::CrashLog(const std::string& message) {
    std::string_view text(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    std::lock_guard lock(_crashMutex);
    // The same line again (a loop that fails every frame, a table of duplicate
    // rows): counted, and written once as a count when something else comes.
    if (text == _lastCrash) {
        ++_crashRepeats;
        return;
    }
    WriteRepeats();
    _lastCrash.assign(text);
    // An entry written earlier in this run (a few lines that take turns): counted,
    // and the counts written at the next flush.
    const std::uint32_t entryHash = HashOf(text);
    if (auto seen = _crashSeen.find(entryHash); seen != _crashSeen.end()) {
        ++seen->second.repeats;
        _lastCrashCounted = &seen->second;
        return;
    }
    _lastCrashCounted = nullptr;
    // A run writes at most a quarter of the file: one bad start must not push out
    // what earlier runs left (nor rotate the file at every start).
    _lastCrashHeld = _crashWrittenBytes + text.size() > CrashLogBytes / 4;
    if (_lastCrashHeld) {
        ++_crashHeld;
        return;
    }
    _crashWrittenBytes += text.size() + 1;
    if (_crashSeen.size() < 4096) {
        const std::size_t lineEnd = text.find('\n');
        _crashSeen[entryHash].firstLine = std::string(text.substr(0, std::min<std::size_t>(lineEnd, 120)));
    }
    const std::size_t lineEnd = text.find('\n');
    if (lineEnd != std::string_view::npos) {
        // The first line is the condition, the rest its stack trace: a trace that is
        // in the file already is named, not copied.
        const std::string_view trace = text.substr(lineEnd + 1);
        const std::uint32_t hash = HashOf(trace);
        if (_crashTraces.contains(hash)) {
            _crash->Append(std::string(text.substr(0, lineEnd)) + "\n  (the same stack trace as an earlier entry)");
            return;
        }
        if (_crashTraces.size() < 4096) _crashTraces.insert(hash);
    }
    _crash->Append(text);
}

void LocalAppAnalytics::WriteRepeats() {
    if (_crashRepeats == 0) return;
    if (_lastCrashCounted) {
        _lastCrashCounted->repeats += _crashRepeats;
    } else if (_lastCrashHeld) {
        _crashHeld += _crashRepeats;
    } else {
        _crash->Append("  (the entry above repeated " + std::to_string(_crashRepeats) + " more time(s))");
    }
    _crashRepeats = 0;
}

void LocalAppAnalytics::WriteCounts() {
    for (auto& [hash, seen] : _crashSeen) {
        if (seen.repeats == 0) continue;
        _crash->Append("  (\"" + seen.firstLine + "\" came " + std::to_string(seen.repeats) +
                       " more time(s) after it was written)");
        seen.repeats = 0;
    }
    if (_crashHeld > 0) {
        _crash->Append("  (" + std::to_string(_crashHeld) +
                       " more entries of this run are not written: a run writes at most " +
                       std::to_string(CrashLogBytes / 4 / 1024) + " KiB here)");
        _crashHeld = 0;
    }
}

void LocalAppAnalytics::CheckDependencies(std::function<void(DependencyStatus)> done) {
    const DependencyStatus status = _options.dependencyStatus;
    auto check = [status, done = std::move(done)] {
        if (!done) return;
        try {
            done(status);
        } catch (const std::exception& e) {
            Engine::Log::Exception(std::string("[AppAnalytics] dependency check continuation threw: ") + e.what());
        } catch (...) {
            Engine::Log::Exception("[AppAnalytics] dependency check continuation threw");
        }
    };
    std::lock_guard lock(_mutex);
    try {
        _checks.emplace_back(check);
    } catch (const std::system_error&) {
        // No thread to be had (a page built without threads): the answer still
        // comes later than the call, between two frames.
        Engine::MainThread::Post(check);
    }
}

void LocalAppAnalytics::Flush() {
    _events->Flush();
    {
        std::lock_guard lock(_crashMutex);
        WriteRepeats();
        WriteCounts();
        _lastCrash.clear();
        _lastCrashCounted = nullptr;
        _lastCrashHeld = false;
    }
    _crash->Flush();
}

std::vector<LocalAppAnalytics::Rejection> LocalAppAnalytics::rejections() const {
    std::lock_guard lock(_mutex);
    return _rejections;
}

std::size_t LocalAppAnalytics::acceptedEvents() const {
    std::lock_guard lock(_mutex);
    return _accepted;
}

} // namespace Kestrune::Sdk
