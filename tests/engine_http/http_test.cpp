/*
 * Tests the Http client against local servers, from plain GETs to forms, uploads, failures and
 * aborts. The servers run on their own threads, but a request advances only while the test thread
 * polls, which Drive does in a loop and HttpPump does once per frame. Most tests therefore send,
 * drive, and then compare both the reply and what the server recorded. The last one awaits
 * requests from a sequence inside a running host.
 */
#include "engine_http/LoopbackServer.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/loop/Time.h"
#include "engine/platform/Http.h"

#include <gtest/gtest.h>

namespace Kestrune {
namespace {

using Engine::Http;
using Engine::HttpRequest;
using Testing::LoopbackServer;
using Testing::RawServer;

/// Drives requests without a frame loop; the bound only guards against a hang.
void Drive(const std::shared_ptr<HttpRequest>& r, int rounds = 2000) {
    // Each round waits for up to 10 ms, so the default gives up after some 20 s. It gives up
    // silently, which is why callers check IsDone or Succeeded afterwards.
    for (int i = 0; i < rounds && !r->IsDone(); ++i) Http::WaitAndPoll(10);
}

class HttpTest : public ::testing::Test {
protected:
    // Pending requests are kept in global state, so any left over would show up in the next test's
    // PendingCount. This runs before the fixture's server member is destroyed.
    void TearDown() override { Http::AbortAll(); }
    LoopbackServer server;
};

TEST_F(HttpTest, GetGivesStatusAndBody) {
    server.Set("/versions.json", 200, R"({"RemoteConfig":3})");
    auto r = Http::Get(server.base() + "/versions.json");
    EXPECT_FALSE(r->IsDone()) << "a request only makes progress inside Poll";
    Drive(r);
    ASSERT_TRUE(r->IsDone());
    EXPECT_TRUE(r->Succeeded());
    EXPECT_EQ(r->StatusCode(), 200);
    EXPECT_EQ(r->Error(), "");
    EXPECT_EQ(r->Body(), R"({"RemoteConfig":3})");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "GET");
    // A finished request no longer counts as pending, even though r still refers to it.
    EXPECT_EQ(Http::PendingCount(), 0u);
}

TEST_F(HttpTest, ErrorStatusIsNotATransportErrorAndKeepsTheBody) {
    server.Set("/boom", 500, "server broke");
    // No route is set for the second path, so LoopbackServer answers with its own 404 and "not
    // found". Both cases are complete HTTP replies, so Error stays empty and only Succeeded tells
    // them from a 200.
    for (std::string path : {"/boom", "/missing"}) {
        auto r = Http::Get(server.base() + path);
        Drive(r);
        ASSERT_TRUE(r->IsDone()) << path;
        EXPECT_FALSE(r->Succeeded()) << path;
        EXPECT_EQ(r->Error(), "") << path;
        EXPECT_EQ(r->StatusCode(), path == "/boom" ? 500 : 404);
        EXPECT_EQ(r->Body(), path == "/boom" ? "server broke" : "not found");
    }
}

TEST_F(HttpTest, FormPostSendsEveryFieldInOrderAndEncoded) {
    server.Set("/api/chat.postMessage", 200, R"({"ok":true,"ts":"1.2"})");
    // The values hold the characters that break a badly encoded form. Sent raw, the & in the token
    // would start another field and the + would come back as a space. The list also covers
    // multi-byte text and an empty value, which must still arrive as a field.
    std::vector<Engine::HttpFormField> fields = {
        {"token", "t&k=1 +%"},
        {"channel", "C0123456789"},
        {"text", "Exception Occured : aos v1.0 <@dev> 한글"},
        {"attachments", R"([{"color":"ff5040"}])"},
        {"empty", ""},
    };
    auto r = Http::PostForm(server.base() + "/api/chat.postMessage", fields);
    Drive(r);
    ASSERT_TRUE(r->Succeeded()) << r->Error();
    EXPECT_EQ(r->Body(), R"({"ok":true,"ts":"1.2"})");
    auto got = server.Requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_NE(got[0].contentType.find("application/x-www-form-urlencoded"), std::string::npos);
    ASSERT_EQ(got[0].form.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(got[0].form[i].first, fields[i].name);
        EXPECT_EQ(got[0].form[i].second, fields[i].value);
    }
}

TEST_F(HttpTest, MultipartSendsTextFieldsInOrderThenTheFileByteForByte) {
    server.Set("/api/files.upload", 200, R"({"ok":true})");
    std::string bytes;
    // Puts in every byte value three times, NUL, CR and LF included, so any text handling on the
    // way would change the size or the content.
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    bytes += "\r\n--boundary\r\n\0tail"; // looks like a part boundary on purpose
    Engine::HttpFilePart file{"file", "screenshot.png", "image/png", bytes};
    auto r =
        Http::PostMultipart(server.base() + "/api/files.upload",
                            {{"token", "tok"}, {"thread_ts", "1700000000.000100"}, {"channels", "C0123456789"}}, file);
    Drive(r);
    ASSERT_TRUE(r->Succeeded()) << r->Error();
    auto got = server.Requests();
    ASSERT_EQ(got.size(), 1u);
    // Three text fields and the file, which must come last.
    ASSERT_EQ(got[0].parts.size(), 4u);
    std::vector<std::string> names;
    for (auto& p : got[0].parts) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"token", "thread_ts", "channels", "file"}));
    EXPECT_EQ(got[0].parts[1].data, "1700000000.000100");
    const auto& part = got[0].parts[3];
    EXPECT_EQ(part.fileName, "screenshot.png");
    EXPECT_EQ(part.contentType, "image/png");
    EXPECT_EQ(part.data.size(), bytes.size());
    // Compared inside EXPECT_TRUE so that a failure does not print the whole binary string.
    EXPECT_TRUE(part.data == bytes);
}

TEST_F(HttpTest, RawPostCarriesBodyAndContentType) {
    server.Set("/upload/abc", 200, "OK - 5");
    // The explicit length of 5 keeps the final NUL, which a string built from the bare literal
    // would lose.
    auto r = Http::PostBytes(server.base() + "/upload/abc", std::string("\x89PNG\0", 5), "image/png");
    Drive(r);
    ASSERT_TRUE(r->Succeeded()) << r->Error();
    auto got = server.Requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].contentType, "image/png");
    EXPECT_EQ(got[0].body, std::string("\x89PNG\0", 5));
}

// Every way a server can fail us ends in a finished request with an error, within
// the time-out, and no reply.
TEST_F(HttpTest, DeadServersGiveAnErrorWithinTheTimeOut) {
    RawServer silent(RawServer::Mode::Silent);
    RawServer hangup(RawServer::Mode::Hangup);
    struct Case {
        const char* what;
        std::string url;
        bool timedOut;
    };
    // Only the silent server should run into the time-out. The other cases fail on their own: a
    // refused connection, a connection closed without a reply, a scheme that is not HTTP and a URL
    // without a host.
    std::vector<Case> cases = {
        {"closed port", "http://127.0.0.1:" + std::to_string(Testing::ClosedPort()) + "/versions.json", false},
        {"never answers", silent.base() + "/versions.json", true},
        {"hangs up", hangup.base() + "/versions.json", false},
        {"not http", "file:///etc/hostname", false},
        {"malformed", "http://", false},
    };
    Engine::HttpOptions quick;
    quick.connectTimeoutMs = 300;
    // The silent server's connection does succeed, in the kernel, so it is this overall limit and
    // not the connect limit that ends the request.
    quick.timeoutMs = 300;
    for (auto& c : cases) {
        auto r = Http::Get(c.url, quick);
        Drive(r, 300); // far more than 300 ms of waiting: a hang fails here
        ASSERT_TRUE(r->IsDone()) << c.what;
        EXPECT_FALSE(r->Succeeded()) << c.what;
        // Status 0 means that no HTTP reply arrived, unlike the 404 and 500 replies tested above.
        EXPECT_EQ(r->StatusCode(), 0) << c.what;
        EXPECT_NE(r->Error(), "") << c.what;
        EXPECT_EQ(r->TimedOut(), c.timedOut) << c.what << ": " << r->Error();
        EXPECT_EQ(r->Body(), "") << c.what;
    }
    EXPECT_EQ(Http::PendingCount(), 0u);
}

TEST_F(HttpTest, ReplyBeyondTheSizeLimitIsAnError) {
    server.Set("/big", 200, std::string(4096, 'x'));
    Engine::HttpOptions small;
    small.maxBodyBytes = 100;
    auto r = Http::Get(server.base() + "/big", small);
    Drive(r);
    ASSERT_TRUE(r->IsDone());
    EXPECT_FALSE(r->Succeeded());
    EXPECT_NE(r->Error(), "");
    // Part of the reply may have been kept, but never more than the 100 bytes allowed out of 4096.
    EXPECT_LE(r->Body().size(), 100u);
}

TEST_F(HttpTest, DroppedAndAbortedRequestsAreCleanedUp) {
    RawServer silent(RawServer::Mode::Silent);
    // The returned pointer is discarded, yet the request stays alive: the count of 2 after the
    // polling below includes it.
    Http::Get(silent.base() + "/a"); // dropped by the caller at once
    auto held = Http::Get(silent.base() + "/b");
    for (int i = 0; i < 5; ++i) Http::WaitAndPoll(5);
    EXPECT_EQ(Http::PendingCount(), 2u);
    // Takes effect at once, without another poll, and leaves the dropped request pending until
    // AbortAll.
    held->Abort();
    EXPECT_TRUE(held->IsDone());
    EXPECT_EQ(held->Error(), "aborted");
    EXPECT_EQ(Http::PendingCount(), 1u);
    Http::AbortAll();
    EXPECT_EQ(Http::PendingCount(), 0u);
    held->Abort(); // a second abort of a finished request changes nothing
    EXPECT_EQ(held->Error(), "aborted");
}

// --- awaiting from a sequence ------------------------------------------------

struct HttpPump : Engine::HostSystem {
    // Stands in for Drive when a host runs the loop: each frame waits up to 5 ms for network
    // activity, then advances the requests.
    void PumpEvents(Engine::Host&) override { Http::WaitAndPoll(5); }
};

class Fetcher : public Engine::Behaviour {
public:
    std::string base;
    std::vector<std::string> log;
    long long resumedFrame = -1;
    bool finished = false;

    void Start() override { StartSequence(Run(base)); }

    // Takes root by value, because a coroutine keeps its own copy of a value parameter, while a
    // reference could dangle once the sequence is suspended.
    Engine::Sequence Run(std::string root) {
        auto get = Http::Get(root + "/versions.json");
        co_await get;
        resumedFrame = Engine::Time::frameCount();
        log.push_back(std::to_string(get->StatusCode()) + " " + get->Body());
        auto post = Http::PostForm(root + "/api/chat.postMessage", {{"text", "hi"}});
        co_await post;
        // Reached although the reply is a 500: an awaited request resumes the sequence when it is
        // done, whether or not it succeeded.
        log.push_back(std::to_string(post->StatusCode()) + " " + post->Body());
        finished = true;
    }
};

TEST_F(HttpTest, SequenceResumesWhenItsRequestIsDone) {
    server.Set("/versions.json", 200, "{}");
    server.Set("/api/chat.postMessage", 500, "nope");
    Engine::Host host(Engine::HostConfig{});
    HttpPump pump;
    host.AddSystem(&pump);
    auto* fetcher = Engine::CreateGameObject("fetcher")->AddComponent<Fetcher>();
    // Set after AddComponent, which works because Start reads base only once frames run.
    fetcher->base = server.base();
    // The bound of 3000 frames at up to 5 ms each ends the test after some 15 s if the sequence
    // never resumes.
    for (int i = 0; i < 3000 && !fetcher->finished; ++i) host.RunFrame();
    ASSERT_TRUE(fetcher->finished);
    EXPECT_GT(fetcher->resumedFrame, 0) << "the request cannot be done in the frame it was sent";
    EXPECT_EQ(fetcher->log, (std::vector<std::string>{"200 {}", "500 nope"}));
    // The pump is a local declared after the host and is destroyed first, so the host must let go
    // of its pointer here.
    host.RemoveSystem(&pump);
}

} // namespace
} // namespace Kestrune
