#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Kestrune::Engine {

/// Limits of one request. Both time-outs are always handed to the transport: a
/// value of 0 or less falls back to the default rather than meaning "no limit",
/// so no request can wait forever on a dead server.
struct HttpOptions {
    long connectTimeoutMs = 10'000;
    long timeoutMs = 30'000;
    /// A reply larger than this ends the request with an error (a broken or hostile
    /// server cannot make us buffer without bound).
    std::size_t maxBodyBytes = 64u * 1024u * 1024u;
};

/// One text field of a form, sent in the order given.
struct HttpFormField {
    std::string name;
    std::string value;
};

/// The file part of a multipart form.
struct HttpFilePart {
    std::string fieldName;
    std::string fileName;
    std::string contentType;
    std::string bytes;
};

/// One request in flight or finished. Made by Http; a sequence can `co_await` it
/// (it resumes in the first frame in which IsDone() holds). Everything here is read
/// and changed on the main thread only: Http::Poll fills it in.
class HttpRequest {
public:
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    bool IsDone() const { return _done; }
    /// Done without a transport error and with a 2xx status.
    bool Succeeded() const { return _done && _error.empty() && _status >= 200 && _status < 300; }
    /// The HTTP status of the reply; 0 while none has arrived (refused, timed out, ...).
    long StatusCode() const { return _status; }
    /// Transport error text (connection refused, time-out, aborted); empty when the
    /// exchange itself worked, whatever the status.
    const std::string& Error() const { return _error; }
    bool TimedOut() const { return _timedOut; }
    /// The reply body received so far (complete once done).
    const std::string& Body() const { return _body; }
    const std::string& Url() const { return _url; }
    /// Ends the request now with the error "aborted"; nothing if it is done.
    void Abort();

private:
    friend class Http;
    friend struct HttpTransfers;
    friend struct HttpTransport; // the browser build's transport
    HttpRequest() = default;
    void Finish(long status, std::string error, bool timedOut);
    void ReleaseHandles();
    static std::size_t OnData(char* data, std::size_t size, std::size_t count, void* self);

    void* _easy = nullptr;    // CURL*
    void* _mime = nullptr;    // curl_mime*
    void* _headers = nullptr; // curl_slist*
    std::string _url;
    std::string _postBody;
    std::string _body;
    std::string _error;
    std::string _errorBuffer;
    std::size_t _maxBody = 0;
    bool _overflow = false;
    long _status = 0;
    bool _done = false;
    bool _timedOut = false;
};

/// HTTP client over libcurl's multi interface. Requests start at once and make
/// progress only inside Poll(), which the host calls once per frame on the main
/// thread; nothing blocks and no callback runs on another thread. Each host has
/// its own transfers (run state of its context, see HostContext); those still in
/// flight when it goes end as "aborted". TLS peer and
/// host verification are always on and only http and https URLs are accepted.
class Http {
public:
    static std::shared_ptr<HttpRequest> Get(const std::string& url, const HttpOptions& options = {});
    /// application/x-www-form-urlencoded body, fields in the given order.
    static std::shared_ptr<HttpRequest> PostForm(const std::string& url, const std::vector<HttpFormField>& fields,
                                                 const HttpOptions& options = {});
    /// multipart/form-data: the text fields in order, then the file part.
    static std::shared_ptr<HttpRequest> PostMultipart(const std::string& url, const std::vector<HttpFormField>& fields,
                                                      const HttpFilePart& file, const HttpOptions& options = {});
    /// A raw body with the given content type.
    static std::shared_ptr<HttpRequest> PostBytes(const std::string& url, std::string bytes,
                                                  const std::string& contentType, const HttpOptions& options = {});

    /// Moves every request on without blocking and finishes those that ended.
    static void Poll();
    /// Sleeps until a request has socket activity or `maxMs` have passed, then polls.
    /// For tools and tests that drive requests without a frame loop.
    static void WaitAndPoll(int maxMs);
    /// Requests not yet done.
    static std::size_t PendingCount();
    /// Aborts every pending request (shutdown, test isolation).
    static void AbortAll();

    /// Percent-encoding of a form value (unreserved characters stay as they are).
    static std::string UrlEncode(std::string_view text);

private:
    /// A request with the options every request shares; no method or body yet.
    static std::shared_ptr<HttpRequest> Begin(const std::string& url, const HttpOptions& options);
    /// Hands a prepared request to the transfer loop.
    static void Launch(const std::shared_ptr<HttpRequest>& request);
};

} // namespace Kestrune::Engine
