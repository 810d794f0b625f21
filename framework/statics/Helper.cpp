#include "framework/statics/Helper.h"

#include "engine/loop/Host.h"
#include "engine/platform/Files.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Resources.h"
#include "framework/buildtools/BuildSetting.h"
#include "framework/core/App.h"

#include <chrono>
#include <exception>

namespace Kestrune::Statics {

namespace {

struct HelperState {
    std::shared_ptr<Helper> singleton;
};

constinit Engine::ContextLocal<HelperState, Engine::ContextScope::Environment> gHelper;
HelperState& S() { return gHelper.Get(); }

/// Real time the versions request is given before the package is used instead.
constexpr std::chrono::milliseconds kVersionsAllowance{15'000};
std::chrono::milliseconds gVersionsAllowance = kVersionsAllowance;

using Clock = std::chrono::steady_clock;

/// On the fixed clock frames take no real time, so waiting frame by frame would
/// end (or not) by chance, and the frame in which the tables arrive would vary:
/// the wait is done in place, in real time, within one frame. On the real clock
/// the loading scene keeps drawing while it waits.
bool WaitsInPlace() { return Engine::Host::HasCurrent() && Engine::Host::Current().config().fixedClock; }

void WaitInPlace(const Engine::HttpRequest& request, Clock::time_point deadline) {
    while (!request.IsDone()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return;
        Engine::Http::WaitAndPoll(static_cast<int>(std::min<long long>(left, 50)));
    }
}

/// A name from a file, fit for one log line: printable ASCII only, bounded.
std::string Printable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 64)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (text.size() > 64) out += "...";
    return out;
}

std::string CachePath(const std::string& fileName, int version) {
    return Helper::STATIC_PATH() + fileName + "_" + std::to_string(version) + ".txt";
}

std::string ResourcePath(const std::string& fileName, int version) {
    return std::string("text") + Helper::SEP + "statics" + Helper::SEP + fileName + "_" + std::to_string(version);
}

std::string VersionsCopyPath() { return Engine::Paths::PersistentDataPath() + "/versions.txt"; }

bool SkipUnsafe(const std::string& name) {
    if (Helper::IsSafeTableName(name)) return false;
    Engine::Log::Error("[Helper.Load] 테이블 이름이 올바르지 않아 건너뜁니다: \"" + Printable(name) + "\"");
    return true;
}

} // namespace

// ---------------------------------------------------------------------------

std::string Helper::URL() { return BuildTools::BuildSetting::FIREBASE_URL() + "/" + BuildTools::BuildSetting::CODE(); }

std::string Helper::staticVersions() { return staticVersionSet->IsAbsent() ? std::string() : staticVersionSet->Dump(); }

std::string Helper::STATIC_PATH() { return Engine::Paths::PersistentDataPath() + "/Static/"; }

Helper* Helper::singleton() { return S().singleton.get(); }

void Helper::Init(std::shared_ptr<IParser> parser) {
    auto helper = std::make_shared<Helper>();
    helper->_parser = std::move(parser);
    S().singleton = std::move(helper);
}

bool Helper::IsSafeTableName(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

Engine::HttpOptions Helper::VersionsRequestOptions() {
    Engine::HttpOptions o;
    o.connectTimeoutMs = 10'000;
    o.timeoutMs = 15'000;
    return o;
}

void Helper::SetVersionsAllowanceForTests(int milliseconds) {
    gVersionsAllowance = milliseconds > 0 ? std::chrono::milliseconds(milliseconds) : kVersionsAllowance;
}

Engine::HttpOptions Helper::TableRequestOptions() {
    Engine::HttpOptions o;
    o.connectTimeoutMs = 10'000;
    o.timeoutMs = 30'000;
    return o;
}

void Helper::Load(LoadingListener callback) {
    std::shared_ptr<Helper> self = S().singleton;
    if (!self) {
        Engine::Log::Error("[Helper.Load] Init이 먼저 호출되지 않았습니다.");
        if (callback) callback(false);
        return;
    }
    if (BuildTools::BuildSetting::IS_DEV()) {
        if (!Core::App::Coroutine(Co_LoadFromServer(self, callback))) {
            // No bootstrap object to host the download: the package still serves.
            bool ok = self->LoadFromResources();
            if (callback) callback(ok);
        }
        return;
    }
    bool ok = self->LoadFromResources();
    if (callback) callback(ok);
}

void Helper::Parse(const std::string& name, const std::string& text) {
    if (!_parser) {
        Engine::Log::Error("[Helper.Parse] 파서가 없습니다: " + name);
        return;
    }
    try {
        _parser->ParseStatic(name, text);
    } catch (const std::exception& e) {
        Engine::Log::Exception("[Helper.Parse] " + name + ": " + e.what());
    } catch (...) {
        Engine::Log::Exception("[Helper.Parse] " + name + ": unknown exception");
    }
}

bool Helper::LoadTables(const Util::JsonNode& set) {
    if (!set.IsObject()) return false;
    for (auto& [name, value] : set.Members()) {
        if (SkipUnsafe(name)) continue;
        std::string text;
        if (LoadData(name, value.AsInt(), text)) Parse(name, text);
    }
    return true;
}

bool Helper::LoadFromResources() {
    std::optional<std::string> text =
        Engine::Resources::LoadText(std::string("text") + SEP + "statics" + SEP + VERSION);
    if (!text) return false;
    Util::JsonNode parsed = Util::JsonNode::Parse(*text);
    if (!parsed.IsObject()) {
        Engine::Log::Error("[Helper.LoadFromResources] 버전 파일이 JSON 객체가 아닙니다.");
        return false;
    }
    staticVersionSet = parsed;
    return LoadTables(staticVersionSet);
}

bool Helper::IsTableText(std::string_view text) {
    const Util::JsonNode root = Util::JsonNode::Parse(text);
    return root.IsArray() && root.size() >= 2;
}

bool Helper::LoadData(const std::string& fileName, int version, std::string& loadedString) {
    std::string path = CachePath(fileName, version);
    Engine::ReadStatus status = Engine::ReadStatus::Ok;
    std::optional<std::string> cached = Engine::ReadDataFile(path, Engine::FileCaps::Table, &status);
    if (cached && IsTableText(*cached)) {
        loadedString = std::move(*cached);
        return true;
    }
    // A read error is not papered over with the package.
    if (status == Engine::ReadStatus::Failed) return false;
    if (status != Engine::ReadStatus::Missing) {
        // Cached text that is no table (or no file) would hide the packaged table for
        // as long as the version stays: it is kept aside, and the package serves.
        auto target = Engine::KeepAside(path);
        Engine::Log::Error(
            "[Helper.LoadData] 캐시 파일이 테이블이 아닙니다: " + fileName + "_" + std::to_string(version) +
            (target ? " (" + target->substr(target->find_last_of('/') + 1) + " 로 보관)" : " (보관 실패)"));
        if (!target) return false;
    }
    std::optional<std::string> packaged = Engine::Resources::LoadText(ResourcePath(fileName, version));
    if (!packaged) return false;
    loadedString = std::move(*packaged);
    return true;
}

void Helper::SaveToLocal(const std::string& fileName, int version, const std::string& loadedString) {
    if (!Engine::CreateDirectories(STATIC_PATH())) {
        Engine::Log::Error("[Helper.SaveToLocal] 캐시 폴더를 만들 수 없습니다.");
        return;
    }
    Engine::WriteFileAtomic(CachePath(fileName, version), loadedString);
}

Engine::Sequence Helper::Co_LoadFromServer(std::shared_ptr<Helper> self, LoadingListener callback) {
    auto versions = Engine::Http::Get(URL() + SEP + VERSION + POST_FIX, VersionsRequestOptions());
    const Clock::time_point deadline = Clock::now() + gVersionsAllowance;
    if (WaitsInPlace()) {
        // One frame first: the sequence is then running on its host, whatever the reply.
        co_await Engine::Wait::NextFrame{};
        WaitInPlace(*versions, deadline);
    }
    while (!versions->IsDone() && Clock::now() < deadline) co_await Engine::Wait::NextFrame{};

    Util::JsonNode reply;
    if (!versions->IsDone()) {
        versions->Abort();
        Engine::Log::Error("[Helper.Co_LoadFromServer] 버전 파일 요청 시간이 초과되었습니다.");
    } else if (!versions->Succeeded()) {
        Engine::Log::Error(
            "[Helper.Co_LoadFromServer] 버전 파일을 받지 못했습니다: " +
            (versions->Error().empty() ? "status " + std::to_string(versions->StatusCode()) : versions->Error()));
    } else {
        reply = Util::JsonNode::Parse(versions->Body());
        if (!reply.IsObject()) Engine::Log::Error("[Helper.Co_LoadFromServer] 버전 파일이 JSON 객체가 아닙니다.");
    }

    if (reply.IsObject()) {
        staticVersionSet = reply;
        Engine::Log::Info("path " + VersionsCopyPath());
        Engine::WriteFileAtomic(VersionsCopyPath(), versions->Body());
    } else if (!staticVersionSet->IsObject()) {
        // The server gave nothing usable and no set is held: the packaged versions
        // file names the tables, and nothing is downloaded from a server that just failed.
        bool ok = self->LoadFromResources();
        if (callback) callback(ok);
        co_return;
    }

    Util::JsonNode set = staticVersionSet;
    for (auto& [name, value] : set.Members()) {
        if (SkipUnsafe(name)) continue;
        int version = value.AsInt();
        std::string text;
        if (self->LoadData(name, version, text)) {
            self->Parse(name, text);
            continue;
        }
        auto table = Engine::Http::Get(URL() + SEP + name + SEP + DATA + POST_FIX, TableRequestOptions());
        // The request's own time-outs end it; the deadline only bounds the wait.
        if (WaitsInPlace())
            WaitInPlace(*table, Clock::now() + std::chrono::milliseconds(TableRequestOptions().timeoutMs + 5000));
        co_await table;
        if (!table->Succeeded()) {
            Engine::Log::Error(
                "[Helper.Co_LoadFromServer] 테이블을 받지 못했습니다: " + name + " (" +
                (table->Error().empty() ? "status " + std::to_string(table->StatusCode()) : table->Error()) + ")");
            continue;
        }
        // A text that is not a table (a proxy's page, a cut-off reply, `null`, an
        // object) would sit in the cache until the version changes; it is neither
        // parsed nor kept.
        if (!IsTableText(table->Body())) {
            Engine::Log::Error("[Helper.Co_LoadFromServer] 받은 텍스트가 테이블이 아닙니다: " + name);
            continue;
        }
        self->Parse(name, table->Body());
        self->SaveToLocal(name, version, table->Body());
    }
    if (callback) callback(true);
}

} // namespace Kestrune::Statics
