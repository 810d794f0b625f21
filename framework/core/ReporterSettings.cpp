#include "framework/core/ReporterSettings.h"

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace Kestrune::Core {

namespace {

void FromEnv(const char* name, std::string& out) {
    if (const char* v = std::getenv(name); v && *v) out = v;
}

ReporterSettings::Upload UploadOf(const std::string& text, ReporterSettings::Upload fallback) {
    if (text == "external") return ReporterSettings::Upload::External;
    if (text == "form") return ReporterSettings::Upload::Form;
    return fallback;
}

void ReplaceAll(std::string& text, const std::string& what, const char* with) {
    if (what.empty()) return;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
        text.replace(at, what.size(), with);
        at += std::char_traits<char>::length(with);
    }
}

/// "https://chat.example:8443/x" -> "chat.example" (an error text names the bare host).
std::string HostName(const std::string& url) {
    std::size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    std::size_t end = url.find_first_of(":/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace

ReporterSettings ReporterSettings::Load() {
    ReporterSettings s;
    const std::string path = Engine::Paths::PersistentDataPath() + "/" + FILE_NAME;
    if (Engine::FileExists(path)) {
        std::optional<std::string> text = Engine::ReadFile(path);
        auto j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        if (!j.is_object()) {
            // Never echo the content: it is where the token lives.
            Engine::Log::Warning("[ReporterSettings.Load] 설정 파일을 읽을 수 없습니다: " + std::string(FILE_NAME));
        } else {
            auto str = [&](const char* key, std::string& out) {
                if (auto it = j.find(key); it != j.end() && it->is_string()) out = it->get<std::string>();
            };
            std::string upload;
            str("token", s.token);
            str("channel", s.channel);
            str("host", s.host);
            str("upload", upload);
            s.upload = UploadOf(upload, s.upload);
        }
    }
    FromEnv("KESTRUNE_REPORT_TOKEN", s.token);
    FromEnv("KESTRUNE_REPORT_CHANNEL", s.channel);
    FromEnv("KESTRUNE_REPORT_HOST", s.host);
    std::string upload;
    FromEnv("KESTRUNE_REPORT_UPLOAD", upload);
    s.upload = UploadOf(upload, s.upload);
    while (!s.host.empty() && s.host.back() == '/') s.host.pop_back();
    return s;
}

bool ReporterSettings::IsComplete() const {
    bool web = host.rfind("https://", 0) == 0 || host.rfind("http://", 0) == 0;
    return !token.empty() && !channel.empty() && web;
}

std::string ReporterSettings::Scrub(std::string text) const {
    // Longest first, so that a value containing another is replaced whole.
    ReplaceAll(text, token, "[token]");
    ReplaceAll(text, host, "[host]");
    ReplaceAll(text, HostName(host), "[host]");
    ReplaceAll(text, channel, "[channel]");
    return text;
}

} // namespace Kestrune::Core
