#include "sdk/analytics/LocalAppAnalytics.h"

#include "engine/loop/Time.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/Paths.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <system_error>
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
    if (p.isNullText()) j["value"] = nullptr;
    else if (const auto* text = std::get_if<std::string>(&p.value)) j["value"] = *text;
    else if (const auto* integer = std::get_if<std::int64_t>(&p.value)) j["value"] = *integer;
    else j["value"] = std::get<double>(p.value);
    return j;
}

std::string ResolveDirectory(const std::string& directory) {
    return directory.empty() ? Engine::Paths::PersistentDataPath() : directory;
}

} // namespace

LocalAppAnalytics::LocalAppAnalytics() : LocalAppAnalytics(Options{}) {}

LocalAppAnalytics::LocalAppAnalytics(Options options) : _options(std::move(options)) {
    _options.directory = ResolveDirectory(_options.directory);
    _events = std::make_unique<EventFile>(_options.directory, "analytics/app.jsonl", "AppAnalytics", _options.flushBytes);
    _crash = std::make_unique<EventFile>(_options.directory, "crash.log", "AppAnalytics", _options.flushBytes);
}

LocalAppAnalytics::~LocalAppAnalytics() {
    std::vector<std::thread> checks;
    {
        std::lock_guard lock(_mutex);
        checks.swap(_checks);
    }
    for (auto& t : checks)
        if (t.joinable()) t.join();
    Flush();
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
        } else if (!_eventNames.contains(name) && _eventNames.size() >= MaxEventNames) {
            reject({}, Reason::TooManyEventNames,
                   "dropped: " + std::to_string(MaxEventNames) + " distinct event names are the most the service keeps");
        } else {
            _eventNames.insert(name);
            nlohmann::ordered_json params = nlohmann::ordered_json::array();
            std::size_t overLimit = 0;
            for (const Parameter& p : parameters) {
                if (!IsValidName(p.name)) {
                    reject(p.name, Reason::BadParameterName, std::string("dropped: ") + NameRule);
                    continue;
                }
                if (const auto* text = std::get_if<std::string>(&p.value); text && CharacterCount(*text) > MaxTextLength) {
                    reject(p.name, Reason::TextTooLong,
                           "dropped: its text has " + std::to_string(CharacterCount(*text)) + " characters, at most " +
                               std::to_string(MaxTextLength));
                    continue;
                }
                if (params.size() >= MaxParameters) {
                    ++overLimit;
                    continue;
                }
                params.push_back(ToJson(p));
            }
            if (overLimit > 0)
                reject({}, Reason::TooManyParameters,
                       std::to_string(overLimit) + " parameter(s) past the limit of " + std::to_string(MaxParameters) + " dropped");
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
    _crash->Append(text);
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
