#include "framework/core/SlackLogger.h"

#include "engine/loop/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "engine/render/Rect.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "framework/buildtools/BuildSetting.h"
#include "framework/core/App.h"

#include <algorithm>

namespace Kestrune::Core {

namespace {

constexpr const char* kFileName = "screenshot.png";

struct Hooks {
    SlackLogger::ScreenCapture capture;
    SlackLogger::PngEncoder encoder;
};

constinit Engine::ContextLocal<Hooks, Engine::ContextScope::Environment> gHooks;
Hooks& H() { return gHooks.Get(); }

Engine::HttpOptions PostOptions() {
    Engine::HttpOptions o;
    o.connectTimeoutMs = 10'000;
    o.timeoutMs = 30'000;
    return o;
}

Engine::HttpOptions UploadOptions() {
    Engine::HttpOptions o;
    o.connectTimeoutMs = 10'000;
    o.timeoutMs = 60'000;
    return o;
}

Util::JsonNode Attachment(const std::string& color, const std::string& title, const std::string& text) {
    Util::JsonNode a = Util::JsonNode::NewObject();
    a.SetString("color", color).SetString("title", title).SetString("text", text);
    return a;
}

/// Clears the busy mark however the report ends (also when its sequence is dropped).
struct ScreenSlot {
    std::shared_ptr<bool> busy;
    ~ScreenSlot() {
        if (busy) *busy = false;
    }
};

} // namespace

SlackLogger::SlackLogger() : SlackLogger(ReporterSettings::Load()) {}

SlackLogger::SlackLogger(ReporterSettings settings) : os("aos"), _settings(std::move(settings)) {
    if (!_settings.IsComplete())
        Engine::Log::Warning("[SlackLogger] 보고 설정(token, channel, host)이 없어 오류 보고를 보내지 않습니다.");
}

SlackLogger::~SlackLogger() = default;

std::int32_t SlackLogger::HashOf(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<std::int32_t>(h);
}

void SlackLogger::SetScreenCapture(ScreenCapture capture) { H().capture = std::move(capture); }
void SlackLogger::SetPngEncoder(PngEncoder encoder) { H().encoder = std::move(encoder); }

std::string SlackLogger::ScreenShotPath() { return Engine::Paths::PersistentDataPath() + "/screen_shot.png"; }

void SlackLogger::SetupAdditionalData(const std::string& inTitle, const std::string& inContents) {
    additionalDataList.push_back(Attachment("5040ff", inTitle, inContents));
}

void SlackLogger::SendToRemote(const std::string& inCondition, const std::string& inStackTrace) {
    const std::int32_t hash = HashOf(inStackTrace);
    if (std::find(reportHashValue.begin(), reportHashValue.end(), hash) != reportHashValue.end()) return;
    reportHashValue.push_back(hash);
    if (!_settings.IsComplete()) return;
    App::Coroutine(UploadScreenShot(inCondition, inStackTrace));
}

std::string SlackLogger::ShortScrubbed(std::string_view text) const {
    // Scrubbed over a window a little wider than what is kept, so that a secret that
    // starts inside the kept part is replaced whole, in any spelling (at most six
    // characters a byte), before the cut.
    const std::size_t longest = std::max({_settings.token.size(), _settings.host.size(), _settings.channel.size()});
    const std::size_t window = kMaxLoggedReply + 6 * longest;
    std::string out = _settings.Scrub(std::string(text.substr(0, window)));
    if (text.size() <= kMaxLoggedReply && out.size() <= kMaxLoggedReply) return out;
    if (out.size() > kMaxLoggedReply) out.resize(kMaxLoggedReply);
    return out + "... (" + std::to_string(text.size()) + " bytes in all)";
}

void SlackLogger::LogReply(const Engine::HttpRequest& request) const {
    // Plain log lines: they do not pass the forwarding rule, so the reporter never
    // reports its own replies.
    Engine::Log::Info(request.Body().empty() ? std::string("ERROR") : ShortScrubbed(request.Body()));
    if (!request.Error().empty()) Engine::Log::Info("[SlackLogger] " + ShortScrubbed(request.Error()));
}

namespace {

std::unique_ptr<Engine::Texture2D> CaptureScreen() {
    if (H().capture) return H().capture();
    // Without a renderer there is no picture to read (and reading would log an
    // error line, which would come back here as a report of its own).
    if (!Engine::RenderSystem::Current()) return nullptr;
    const int w = Engine::Screen::width();
    const int h = Engine::Screen::height();
    auto screenshot = std::make_unique<Engine::Texture2D>(w, h, Engine::TextureFormat::RGB24, false);
    screenshot->ReadPixels(Engine::Rect(0.f, 0.f, static_cast<float>(w), static_cast<float>(h)), 0, 0);
    screenshot->Apply();
    return screenshot;
}

std::string EncodePng(const Engine::Texture2D& texture) {
    if (H().encoder) return H().encoder(texture);
    std::vector<std::uint8_t> png = texture.EncodeToPNG();
    return std::string(png.begin(), png.end());
}

} // namespace

Engine::Sequence SlackLogger::UploadScreenShot(std::string inCondition, std::string inStackTrace) {
    const ReporterSettings settings = _settings;

    // 1. The message with its attachments.
    Util::JsonNode attachments = Util::JsonNode::NewArray();
    attachments.Append(Attachment("ff5040", "Exception type", inCondition));
    attachments.Append(Attachment("50ff40", "Callstack", inStackTrace));
    for (const auto& extra : additionalDataList) attachments.Append(extra);
    const std::string developer = _developer.empty() ? BuildTools::BuildSetting::DEVELOPER() : _developer;
    const std::string product = Engine::Application::productName();
    const std::string text =
        "Exception Occured : " + os + " v" + Engine::Application::version() + " " + product + " <@" + developer + ">";
    const std::string icon = _imoji.empty() ? ":" + BuildTools::BuildSetting::CODE() + ":" : _imoji;

    std::shared_ptr<Engine::HttpRequest> www = Engine::Http::PostForm(settings.host + "/api/chat.postMessage",
                                                                      {
                                                                          {"token", settings.token},
                                                                          {"channel", settings.channel},
                                                                          {"text", text},
                                                                          {"attachments", attachments.Dump()},
                                                                          {"icon_emoji", icon},
                                                                          {"username", product},
                                                                      },
                                                                      PostOptions());
    co_await www;

    // 2. The reply decides whether there is a thread to put the screenshot in.
    LogReply(*www);
    if (!www->Succeeded() || www->Body().empty()) co_return;
    Util::JsonNode reply = Util::JsonNode::Parse(www->Body());
    if (reply.IsAbsent()) co_return;
    // The service answers a refused post with "ok": false; an upload with the same
    // token would be refused as well.
    if (reply["ok"].IsBool() && !reply["ok"].AsBool()) co_return;
    const std::string thread_ts = reply["ts"].Value();
    co_await Engine::Wait::EndOfFrame{};

    // Reports in flight share the one screenshot file: the next one waits until
    // this one has uploaded, so no capture replaces another before its upload.
    std::shared_ptr<bool> busy = _screenBusy;
    // A plain pointer in the predicate (the frame's `busy` keeps it alive): GCC 12
    // destroys a co_await operand's temporaries twice, which a captured
    // shared_ptr does not survive.
    bool* screenBusy = busy.get();
    co_await Engine::Wait::Until{[screenBusy] { return !*screenBusy; }};
    *busy = true;
    ScreenSlot slot{busy};

    // 3. The screen as it is now.
    const std::string path = ScreenShotPath();
    std::unique_ptr<Engine::Texture2D> screenshot = CaptureScreen();
    co_await Engine::Wait::EndOfFrame{};

    // 4. Into the file, then give the disk a moment. The file may hold an earlier
    // report's picture: without a fresh one written here, nothing is uploaded.
    bool captured = false;
    if (screenshot) {
        std::string png = EncodePng(*screenshot);
        screenshot.reset();
        captured = !png.empty() && Engine::WriteFileAtomic(path, png);
    }
    if (!captured) {
        Engine::Log::Info("[SlackLogger.UploadScreenShot] 화면을 캡처할 수 없습니다.");
        co_return;
    }
    co_await Engine::Wait::Seconds{2.f};

    // 5. The upload into the message's thread.
    std::optional<std::string> bytes = Engine::ReadDataFile(path, Engine::FileCaps::Image);
    if (!bytes) co_return;

    if (settings.upload == ReporterSettings::Upload::Form) {
        Engine::HttpFilePart file{"file", kFileName, "image/png", std::move(*bytes)};
        std::shared_ptr<Engine::HttpRequest> upload = Engine::Http::PostMultipart(
            settings.host + "/api/files.upload",
            {{"token", settings.token}, {"thread_ts", thread_ts}, {"channels", settings.channel}}, file,
            UploadOptions());
        co_await upload;
        co_return;
    }

    // The three-step external upload: an upload URL for this file, the bytes to
    // it, then the file completed into the channel and thread.
    std::shared_ptr<Engine::HttpRequest> ask = Engine::Http::PostForm(
        settings.host + "/api/files.getUploadURLExternal",
        {{"token", settings.token}, {"filename", kFileName}, {"length", std::to_string(bytes->size())}}, PostOptions());
    co_await ask;
    Util::JsonNode granted = ask->Succeeded() ? Util::JsonNode::Parse(ask->Body()) : Util::JsonNode();
    const std::string uploadUrl = granted["upload_url"].Value();
    const std::string fileId = granted["file_id"].Value();
    if (uploadUrl.empty() || fileId.empty()) {
        LogReply(*ask);
        co_return;
    }
    std::shared_ptr<Engine::HttpRequest> put =
        Engine::Http::PostBytes(uploadUrl, std::move(*bytes), "image/png", UploadOptions());
    co_await put;
    if (!put->Succeeded()) {
        // The upload URL is the service's and may carry a signature: not logged.
        Engine::Log::Info("[SlackLogger.UploadScreenShot] 파일 전송 실패 (status " + std::to_string(put->StatusCode()) +
                          ")");
        co_return;
    }
    Util::JsonNode files = Util::JsonNode::NewArray();
    files.Append(Util::JsonNode::NewObject().SetString("id", fileId).SetString("title", kFileName));
    std::vector<Engine::HttpFormField> complete = {
        {"token", settings.token}, {"files", files.Dump()}, {"channel_id", settings.channel}};
    if (!thread_ts.empty()) complete.push_back({"thread_ts", thread_ts});
    std::shared_ptr<Engine::HttpRequest> done =
        Engine::Http::PostForm(settings.host + "/api/files.completeUploadExternal", complete, PostOptions());
    co_await done;
    if (!done->Succeeded()) LogReply(*done);
}

} // namespace Kestrune::Core
