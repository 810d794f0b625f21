#include "framework_startup/StartupFixture.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "framework/core/App.h"
#include "framework/core/ReporterSettings.h"
#include "framework/core/SlackLogger.h"

#include <algorithm>
#include <cstdlib>

namespace Kestrune {
namespace {

using Core::ReporterSettings;
using Core::SlackLogger;
using Engine::LogType;

constexpr const char* kToken = "xoxb-000000000000-0000000000000-TESTTESTTESTTESTTESTTEST";
constexpr const char* kChannel = "C0TESTCHAN1";

class ReporterTest : public Testing::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        MakeHost();
        render = std::make_unique<Engine::RenderSystem>(Engine::RenderConfig{});
        host->AddSystem(render.get());
        Engine::CreateGameObject("App")->AddComponent<Core::App>(); // release build: the host of the reports
        server.Set("/api/chat.postMessage", 200,
                   R"({"ok": true, "channel": "C0TESTCHAN1", "ts": "1700000000.000100"})");
        server.Set("/api/files.upload", 200, R"({"ok": true})");
    }
    void TearDown() override {
        host.reset();
        render.reset();
        SlackLogger::SetScreenCapture({});
        SlackLogger::SetPngEncoder({});
        StartupTest::TearDown();
    }

    ReporterSettings Settings(ReporterSettings::Upload upload = ReporterSettings::Upload::Form) const {
        ReporterSettings s;
        s.token = kToken;
        s.channel = kChannel;
        s.host = server.base();
        s.upload = upload;
        return s;
    }
    /// Frames until `n` requests reached the server and the reporter went quiet.
    void RunReports(std::size_t n, int limit = 600) {
        RunUntil([&] { return server.Requests().size() >= n; }, limit);
        RunUntil([] { return false; }, 150); // past the 2 s wait: anything further would show
    }
    std::vector<std::string> AllLogText() const {
        std::vector<std::string> out;
        for (auto& l : logs) out.push_back(l.text + l.stackTrace);
        return out;
    }
    void ExpectNoSecretLogged() const {
        for (auto& line : AllLogText()) {
            EXPECT_EQ(line.find(kToken), std::string::npos) << line;
            EXPECT_EQ(line.find(kChannel), std::string::npos) << line;
            EXPECT_EQ(line.find(server.base()), std::string::npos) << line;
        }
    }

    Testing::LoopbackServer server;
    std::unique_ptr<Engine::RenderSystem> render;
};

TEST_F(ReporterTest, PostsTheMessageThenUploadsTheScreenIntoItsThread) {
    SlackLogger slack(Settings());
    slack.SetupAdditionalData("Device Name", "pixel");
    slack.SetupAdditionalData("Device Model", "P7");
    slack.SetupAdditionalData("Operating System", "Android 14");
    slack.SendToRemote("NullReferenceException: x", "at Game.Update()\n");
    RunReports(2);

    auto got = server.Requests();
    ASSERT_EQ(got.size(), 2u);
    const auto& post = got[0];
    EXPECT_EQ(post.path, "/api/chat.postMessage");
    std::vector<std::string> names;
    for (auto& [k, v] : post.form) names.push_back(k);
    EXPECT_EQ(names, (std::vector<std::string>{"token", "channel", "text", "attachments", "icon_emoji", "username"}));
    EXPECT_EQ(post.Field("token"), kToken);
    EXPECT_EQ(post.Field("channel"), kChannel);
    EXPECT_EQ(post.Field("text"), "Exception Occured : aos v1.4.2 Kestrune <@U0DEV>");
    EXPECT_EQ(post.Field("icon_emoji"), ":kestrune:");
    EXPECT_EQ(post.Field("username"), "Kestrune");
    auto attachments = nlohmann::ordered_json::parse(post.Field("attachments"));
    ASSERT_EQ(attachments.size(), 5u);
    EXPECT_EQ(attachments[0].dump(),
              R"({"color":"ff5040","title":"Exception type","text":"NullReferenceException: x"})");
    EXPECT_EQ(attachments[1].dump(), R"({"color":"50ff40","title":"Callstack","text":"at Game.Update()\n"})");
    EXPECT_EQ(attachments[2]["title"], "Device Name");
    EXPECT_EQ(attachments[3]["title"], "Device Model");
    EXPECT_EQ(attachments[4].dump(), R"({"color":"5040ff","title":"Operating System","text":"Android 14"})");

    const auto& upload = got[1];
    EXPECT_EQ(upload.path, "/api/files.upload");
    ASSERT_EQ(upload.parts.size(), 4u);
    EXPECT_EQ(upload.parts[0].name, "token");
    EXPECT_EQ(upload.parts[0].data, kToken);
    EXPECT_EQ(upload.parts[1].name, "thread_ts");
    EXPECT_EQ(upload.parts[1].data, "1700000000.000100");
    EXPECT_EQ(upload.parts[2].name, "channels");
    EXPECT_EQ(upload.parts[2].data, kChannel);
    const auto& file = upload.parts[3];
    EXPECT_EQ(file.name, "file");
    EXPECT_EQ(file.fileName, "screenshot.png");
    EXPECT_EQ(file.contentType, "image/png");
    ASSERT_GT(file.data.size(), 8u);
    EXPECT_EQ(file.data.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(Engine::ReadFile(dataDir.string() + "/screen_shot.png").value_or(""), file.data);
    auto decoded = Engine::Texture2D::CreateFromPNG(std::vector<std::uint8_t>(file.data.begin(), file.data.end()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), Engine::Screen::width());
    EXPECT_EQ(decoded->height(), Engine::Screen::height());

    EXPECT_TRUE(Logged(LogType::Log, R"("ts": "1700000000.000100")"));
    ExpectNoSecretLogged();
}

TEST_F(ReporterTest, EachStackTraceIsReportedOnce) {
    SlackLogger slack(Settings());
    slack.SendToRemote("first", "trace A");
    slack.SendToRemote("other condition", "trace A");
    slack.SendToRemote("no trace 1", "");
    slack.SendToRemote("no trace 2", "");
    RunReports(4);
    std::vector<std::string> conditions;
    for (auto& r : server.Requests())
        if (r.path == "/api/chat.postMessage")
            conditions.push_back(nlohmann::json::parse(r.Field("attachments"))[0]["text"].get<std::string>());
    std::sort(conditions.begin(), conditions.end()); // both reports are in flight at once
    EXPECT_EQ(conditions, (std::vector<std::string>{"first", "no trace 1"}));
    EXPECT_EQ(slack.reportHashValue.size(), 2u);
    EXPECT_EQ(server.CountFor("/api/files.upload"), 2);
}

// Reports are told apart by their trace, so each call site must give its own: also
// where the optimiser turns the log's entry points into jumps to one another.
TEST_F(ReporterTest, EachCallSiteOfAnErrorLineGivesItsOwnReport) {
    SlackLogger slack(Settings());
    const std::size_t forward =
        Engine::Log::AddListener([&](const std::string& condition, const std::string& trace, LogType type) {
            if (type == LogType::Error || type == LogType::Exception) slack.SendToRemote(condition, trace);
        });
    Engine::Log::Error("first");
    Engine::Log::Error("second");
    Engine::Log::Exception("third");
    Engine::Log::Write(LogType::Error, "fourth");
    volatile int times = 2;                                     // not unrolled into two sites
    for (int i = 0; i < times; ++i) Engine::Log::Error("loop"); // one site: one report
    Engine::Log::RemoveListener(forward);
    RunReports(10);

    EXPECT_EQ(slack.reportHashValue.size(), 5u);
    EXPECT_EQ(server.CountFor("/api/chat.postMessage"), 5);
}

// A refused or broken post ends the report: no screenshot file, no upload.
TEST_F(ReporterTest, AnErrorReplyEndsTheReportWithoutAFile) {
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::string logged;
    };
    // The server echoes the secrets back; the logged reply must not.
    std::string echo = std::string(R"({"ok": false, "error": "invalid_auth", "token": ")") + kToken +
                       R"(", "channel": ")" + kChannel + "\"}";
    std::vector<Case> cases = {
        {"500", 500, echo, "invalid_auth"},
        {"ok false", 200, echo, "invalid_auth"},
        {"not json", 200, "<html>", "<html>"},
        {"empty", 200, "", "ERROR"},
        // A reply of a megabyte (replies of 64 MiB were seen) reaches the log as a short prefix.
        {"huge", 200, echo + std::string(1 << 20, 'x'), "bytes in all)"},
    };
    int n = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.ClearRequests();
        logs.clear();
        server.Set("/api/chat.postMessage", c.status, c.body);
        SlackLogger slack(Settings());
        slack.SendToRemote("boom", "trace " + std::to_string(n++));
        RunReports(1, 300);
        EXPECT_EQ(server.Paths(), std::vector<std::string>{"/api/chat.postMessage"});
        EXPECT_FALSE(Engine::FileExists(dataDir.string() + "/screen_shot.png"));
        EXPECT_TRUE(Logged(LogType::Log, c.logged));
        ExpectNoSecretLogged();
        for (auto& line : AllLogText()) EXPECT_LE(line.size(), SlackLogger::kMaxLoggedReply + 64);
    }

    // A dead chat service: "ERROR", and its host is not named either.
    ReporterSettings dead = Settings();
    dead.host = "http://127.0.0.1:" + std::to_string(Testing::ClosedPort());
    logs.clear();
    SlackLogger slack(dead);
    slack.SendToRemote("boom", "dead host");
    RunUntil([] { return false; }, 200);
    EXPECT_TRUE(Logged(LogType::Log, "ERROR"));
    for (auto& line : AllLogText()) EXPECT_EQ(line.find(dead.host), std::string::npos) << line;
}

// The screenshot file outlives its report: a report that could not take a picture of
// its own must not upload the one an earlier report left there.
TEST_F(ReporterTest, AReportWithoutAFreshPictureUploadsNothing) {
    const std::string stale = "\x89PNG stale picture of an earlier report";
    struct Case {
        const char* what;
        bool picture;
        std::string encoded;
    };
    const Case cases[] = {{"no capture", false, ""}, {"nothing encoded", true, ""}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.ClearRequests();
        logs.clear();
        Engine::WriteFileAtomic(SlackLogger::ScreenShotPath(), stale);
        SlackLogger::SetScreenCapture([&c]() -> std::unique_ptr<Engine::Texture2D> {
            if (!c.picture) return nullptr;
            return std::make_unique<Engine::Texture2D>(4, 4, Engine::TextureFormat::RGB24, false);
        });
        SlackLogger::SetPngEncoder([&c](const Engine::Texture2D&) { return c.encoded; });
        SlackLogger slack(Settings());
        slack.SendToRemote("boom", "trace " + std::to_string(n++));
        RunReports(1, 300);
        EXPECT_EQ(server.Paths(), std::vector<std::string>{"/api/chat.postMessage"});
        EXPECT_TRUE(Logged(LogType::Log, "화면을 캡처할 수 없습니다"));
    }
}

TEST_F(ReporterTest, AReplyWithoutTsStillUploadsWithAnEmptyThread) {
    server.Set("/api/chat.postMessage", 200, R"({"ok": true})");
    SlackLogger slack(Settings());
    slack.SendToRemote("boom", "trace");
    RunReports(2);
    auto got = server.Requests();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].Field("thread_ts"), "");
    EXPECT_EQ(got[1].parts.size(), 4u);
}

TEST_F(ReporterTest, ExternalUploadAsksForAUrlSendsTheBytesAndCompletesIntoTheThread) {
    server.Set("/api/files.getUploadURLExternal", 200,
               R"({"ok": true, "upload_url": ")" + server.base() + R"(/upload/v1/abc", "file_id": "F0FILE"})");
    server.Set("/upload/v1/abc", 200, "OK");
    server.Set("/api/files.completeUploadExternal", 200, R"({"ok": true})");
    SlackLogger slack(Settings(ReporterSettings::Upload::External));
    slack.SendToRemote("boom", "trace");
    RunReports(4);

    auto got = server.Requests();
    ASSERT_EQ(server.Paths(), (std::vector<std::string>{"/api/chat.postMessage", "/api/files.getUploadURLExternal",
                                                        "/upload/v1/abc", "/api/files.completeUploadExternal"}));
    const std::string png = Engine::ReadFile(dataDir.string() + "/screen_shot.png").value_or("");
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(got[1].Field("token"), kToken);
    EXPECT_EQ(got[1].Field("filename"), "screenshot.png");
    EXPECT_EQ(got[1].Field("length"), std::to_string(png.size()));
    EXPECT_EQ(got[2].body, png);
    EXPECT_EQ(got[2].contentType, "image/png");
    EXPECT_EQ(got[3].Field("token"), kToken);
    EXPECT_EQ(got[3].Field("channel_id"), kChannel);
    EXPECT_EQ(got[3].Field("thread_ts"), "1700000000.000100");
    EXPECT_EQ(nlohmann::json::parse(got[3].Field("files"))[0]["id"], "F0FILE");
    ExpectNoSecretLogged();
}

TEST_F(ReporterTest, SettingsComeFromTheDataDirectoryAndTheEnvironment) {
    Engine::WriteFileAtomic(
        dataDir.string() + "/reporter.json",
        R"({"token": "file-token", "channel": "CFILE", "host": "https://chat.invalid/", "upload": "external"})");
    ReporterSettings s = ReporterSettings::Load();
    EXPECT_EQ(s.token, "file-token");
    EXPECT_EQ(s.channel, "CFILE");
    EXPECT_EQ(s.host, "https://chat.invalid");
    EXPECT_EQ(s.upload, ReporterSettings::Upload::External);
    EXPECT_TRUE(s.IsComplete());

    ::setenv("KESTRUNE_REPORT_TOKEN", "env-token", 1);
    ::setenv("KESTRUNE_REPORT_UPLOAD", "form", 1);
    s = ReporterSettings::Load();
    ::unsetenv("KESTRUNE_REPORT_TOKEN");
    ::unsetenv("KESTRUNE_REPORT_UPLOAD");
    EXPECT_EQ(s.token, "env-token");
    EXPECT_EQ(s.channel, "CFILE");
    EXPECT_EQ(s.upload, ReporterSettings::Upload::Form);
    EXPECT_EQ(s.Scrub("env-token at https://chat.invalid/x (chat.invalid) in CFILE"),
              "[token] at [host]/x ([host]) in [channel]");

    // Without complete settings nothing goes out, and the hash is still kept.
    Engine::WriteFileAtomic(dataDir.string() + "/reporter.json", R"({"token": "t", "channel": "C"})");
    SlackLogger slack;
    EXPECT_FALSE(slack.settings().IsComplete());
    slack.SendToRemote("boom", "trace");
    RunUntil([] { return false; }, 30);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(slack.reportHashValue.size(), 1u);
}

// A server that echoes the form body, or its JSON, spells the secrets otherwise:
// percent-encoded in either letter case, "+" for a space, JSON escapes.
TEST(ReporterScrub, EverySpellingOfASecretIsReplaced) {
    ReporterSettings s;
    s.token = "RED/TEAM+TOK=EN&X Y";
    s.channel = "C0TESTCHAN1";
    s.host = "https://chat.invalid";
    const std::pair<std::string, std::string> cases[] = {
        {"token=RED/TEAM+TOK=EN&X Y&", "token=[token]&"},
        {"token=RED%2FTEAM%2BTOK%3DEN%26X+Y&channel=C0TESTCHAN1", "token=[token]&channel=[channel]"},
        {"token=RED%2fTEAM%2bTOK%3dEN%26X%20Y", "token=[token]"},
        {R"({"token": "RED\/TEAM+TOK=EN&X Y"})", R"({"token": "[token]"})"},
        {R"({"token": "RED\u002fTEAM\u002BTOK=EN\u0026X Y"})", R"({"token": "[token]"})"},
        {"https%3A%2F%2Fchat.invalid%2Fapi", "[host]%2Fapi"},
        {"RED/TEAM+TOK=EN&X-Y is not the token", "RED/TEAM+TOK=EN&X-Y is not the token"},
        {"%2", "%2"},
    };
    for (const auto& [text, scrubbed] : cases) EXPECT_EQ(s.Scrub(text), scrubbed) << text;
}

} // namespace
} // namespace Kestrune
