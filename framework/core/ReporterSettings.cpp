#include "framework/core/ReporterSettings.h"

#include "engine/platform/SettingsCheck.h"

#include "engine/platform/Env.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace Kestrune::Core {

namespace {

void FromEnv(const char* name, std::string& out) {
    if (auto v = Engine::Env::Get(name)) out = std::move(*v);
}

ReporterSettings::Upload UploadOf(const std::string& text, ReporterSettings::Upload fallback) {
    if (text == "external") return ReporterSettings::Upload::External;
    if (text == "form") return ReporterSettings::Upload::Form;
    return fallback;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// Length of the text at `at` that spells `secret`, each character written as
/// itself, percent-encoded (either letter case; "+" for a space, as forms do), or
/// JSON-escaped ("\/", "\u0041"); 0 when it does not spell it. A server that
/// echoes the form body or its JSON must not leak the value in another spelling.
std::size_t SpelledAt(const std::string& text, std::size_t at, const std::string& secret) {
    std::size_t i = at;
    for (char want : secret) {
        if (i >= text.size()) return 0;
        const char c = text[i];
        if (c == want && c != '%' && c != '\\') {
            ++i;
        } else if (c == '+' && want == ' ') {
            ++i;
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0 &&
                   static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])) == want) {
            i += 3;
        } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == want &&
                   (want == '/' || want == '\\' || want == '"')) {
            i += 2;
        } else if (c == '\\' && i + 5 < text.size() && text[i + 1] == 'u' && text[i + 2] == '0' && text[i + 3] == '0' &&
                   HexValue(text[i + 4]) >= 0 && HexValue(text[i + 5]) >= 0 &&
                   static_cast<char>(HexValue(text[i + 4]) * 16 + HexValue(text[i + 5])) == want) {
            i += 6;
        } else if (c == want) {
            ++i; // a literal % or backslash in the secret itself
        } else {
            return 0;
        }
    }
    return i - at;
}

void ReplaceAll(std::string& text, const std::string& what, const char* with) {
    if (what.empty()) return;
    const std::size_t withLength = std::char_traits<char>::length(with);
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t n = SpelledAt(text, at, what)) {
            text.replace(at, n, with);
            at += withLength;
        } else {
            ++at;
        }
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
    Engine::ReadStatus status = Engine::ReadStatus::Ok;
    std::optional<std::string> text = Engine::ReadDataFile(path, Engine::FileCaps::Settings, &status);
    if (status != Engine::ReadStatus::Missing) {
        auto j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        if (!j.is_object()) {
            // Never echo the content: it is where the token lives.
            Engine::Log::Warning("[ReporterSettings.Load] 설정 파일을 읽을 수 없습니다: " + std::string(FILE_NAME));
        } else {
            // Key names only: the values are where the token lives.
            Engine::SettingsCheck::UnknownKeys(j, {"token", "channel", "host", "upload"}, FILE_NAME);
            auto str = [&](const char* key, std::string& out) {
                if (auto it = j.find(key); it != j.end()) {
                    if (it->is_string())
                        out = it->get<std::string>();
                    else
                        Engine::SettingsCheck::WrongValue(FILE_NAME, key, "is not text");
                }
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
