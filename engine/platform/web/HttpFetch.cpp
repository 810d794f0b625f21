// The browser build's transport behind Http: the page's own fetch (emscripten_fetch).
// The limits are those of the libcurl transport: a connect time-out (no reply
// headers yet), a total time-out, a cap on the reply body, http and https only.
// A transfer's callbacks only record what happened; Poll, once per frame, turns
// that into the request's result, so a request changes at the same point of the
// frame as on the desktop.
#ifdef __EMSCRIPTEN__
#include "engine/platform/Http.h"

#include "engine/platform/Log.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <utility>

namespace Kestrune::Engine {

namespace {

constexpr long kDefaultConnectTimeoutMs = 10'000;
constexpr long kDefaultTimeoutMs = 30'000;

long OrDefault(long value, long fallback) { return value > 0 ? value : fallback; }

enum class Outcome { Running, Loaded, Failed };

struct Transfer {
    std::shared_ptr<HttpRequest> request; // kept alive while in flight, as with curl
    emscripten_fetch_t* fetch = nullptr;
    double startMs = 0.0;
    long connectTimeoutMs = kDefaultConnectTimeoutMs;
    long timeoutMs = kDefaultTimeoutMs;
    std::size_t maxBody = 0;
    Outcome outcome = Outcome::Running;
    bool overflow = false;
    bool closing = false; // emscripten_fetch_close reports an in-flight transfer as failed
    std::string method;
    std::string body;
    std::vector<std::string> headerText;
};

struct FetchState {
    std::list<Transfer> active;
};

FetchState& State() {
    static FetchState* state = new FetchState(); // callbacks may come until the page closes
    return *state;
}

void OnSuccess(emscripten_fetch_t* f) {
    auto* t = static_cast<Transfer*>(f->userData);
    if (t && !t->closing) t->outcome = Outcome::Loaded;
}

void OnError(emscripten_fetch_t* f) {
    auto* t = static_cast<Transfer*>(f->userData);
    if (t && !t->closing) t->outcome = Outcome::Failed;
}

void OnProgress(emscripten_fetch_t* f) {
    auto* t = static_cast<Transfer*>(f->userData);
    if (!t || t->closing) return;
    const auto announced = static_cast<std::size_t>(f->totalBytes);
    const auto received = static_cast<std::size_t>(f->dataOffset + f->numBytes);
    if (received > t->maxBody || announced > t->maxBody) t->overflow = true;
}

std::string HostOf(const std::string& url) {
    auto start = url.find("://");
    if (start == std::string::npos) return url;
    start += 3;
    auto end = url.find_first_of("/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::list<Transfer>::iterator Find(const HttpRequest* request) {
    auto& active = State().active;
    return std::find_if(active.begin(), active.end(),
                        [request](const Transfer& t) { return t.request.get() == request; });
}

} // namespace

struct HttpTransport {
    /// Ends the transfer: the request gets its result and the fetch is freed.
    static void Close(std::list<Transfer>::iterator it, long status, std::string error, bool timedOut, bool keepBody);
};

void HttpTransport::Close(std::list<Transfer>::iterator it, long status, std::string error, bool timedOut,
                          bool keepBody) {
    Transfer& t = *it;
    std::shared_ptr<HttpRequest> request = std::move(t.request);
    if (t.fetch) {
        if (keepBody && t.fetch->data && t.fetch->numBytes > 0)
            request->_body.assign(t.fetch->data, static_cast<std::size_t>(t.fetch->numBytes));
        t.closing = true;
        emscripten_fetch_close(t.fetch);
        t.fetch = nullptr;
    }
    request->_easy = nullptr;
    State().active.erase(it);
    request->Finish(status, std::move(error), timedOut);
}

namespace {
void Close(std::list<Transfer>::iterator it, long status, std::string error, bool timedOut, bool keepBody) {
    HttpTransport::Close(it, status, std::move(error), timedOut, keepBody);
}
} // namespace

// ---------------------------------------------------------------------------

HttpRequest::~HttpRequest() { ReleaseHandles(); }

void HttpRequest::ReleaseHandles() {
    _postBody.clear();
    _postBody.shrink_to_fit();
}

void HttpRequest::Abort() {
    if (_done) return;
    auto it = Find(this);
    if (it != State().active.end()) {
        std::shared_ptr<HttpRequest> keep = it->request; // the list may hold the last owner
        Close(it, 0, "aborted", false, false);
        return;
    }
    Finish(0, "aborted", false);
}

std::shared_ptr<HttpRequest> Http::Begin(const std::string& url, const HttpOptions& options) {
    std::shared_ptr<HttpRequest> request(new HttpRequest());
    request->_url = url;
    request->_maxBody = options.maxBodyBytes;
    // A URL from a settings file or a server reply must not reach other schemes.
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        request->Finish(0, "unsupported protocol (only http and https)", false);
        return request;
    }
    auto& active = State().active;
    active.emplace_back();
    Transfer& t = active.back();
    t.request = request;
    t.connectTimeoutMs = OrDefault(options.connectTimeoutMs, kDefaultConnectTimeoutMs);
    t.timeoutMs = OrDefault(options.timeoutMs, kDefaultTimeoutMs);
    t.maxBody = options.maxBodyBytes;
    t.method = "GET";
    request->_easy = &t; // marks "prepared, not launched"
    return request;
}

void Http::Launch(const std::shared_ptr<HttpRequest>& request) {
    auto it = Find(request.get());
    if (it == State().active.end()) return; // already finished with an error
    Transfer& t = *it;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, t.method.c_str(), sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.userData = &t;
    attr.onsuccess = &OnSuccess;
    attr.onerror = &OnError;
    attr.onprogress = &OnProgress;
    // The page's own limit is a backstop only; Poll ends the transfer first and
    // tells a time-out from a refused connection.
    attr.timeoutMSecs = static_cast<unsigned long>(t.timeoutMs + 1000);
    std::vector<const char*> headers;
    for (const std::string& h : t.headerText) headers.push_back(h.c_str());
    headers.push_back(nullptr);
    attr.requestHeaders = t.headerText.empty() ? nullptr : headers.data();
    if (!t.body.empty() || t.method == "POST") {
        attr.requestData = t.body.data();
        attr.requestDataSize = t.body.size();
    }
    t.startMs = emscripten_get_now();
    // The attributes, the URL and the headers are copied; the body is sent from here
    // before the call returns.
    t.fetch = emscripten_fetch(&attr, request->_url.c_str());
    if (!t.fetch) Close(it, 0, "the browser refused the request", false, false);
}

std::shared_ptr<HttpRequest> Http::Get(const std::string& url, const HttpOptions& options) {
    auto request = Begin(url, options);
    Launch(request);
    return request;
}

std::shared_ptr<HttpRequest> Http::PostForm(const std::string& url, const std::vector<HttpFormField>& fields,
                                            const HttpOptions& options) {
    auto request = Begin(url, options);
    auto it = Find(request.get());
    if (it != State().active.end()) {
        it->method = "POST";
        for (const auto& f : fields) {
            if (!it->body.empty()) it->body += '&';
            it->body += UrlEncode(f.name) + '=' + UrlEncode(f.value);
        }
        it->headerText = {"Content-Type", "application/x-www-form-urlencoded"};
    }
    Launch(request);
    return request;
}

std::shared_ptr<HttpRequest> Http::PostMultipart(const std::string& url, const std::vector<HttpFormField>& fields,
                                                 const HttpFilePart& file, const HttpOptions& options) {
    auto request = Begin(url, options);
    auto it = Find(request.get());
    if (it != State().active.end()) {
        // A boundary that cannot occur in the parts: long and random enough for text
        // and small files, checked against every part anyway.
        std::string boundary = "kestrune-" + std::to_string(static_cast<long long>(emscripten_get_now() * 1000.0));
        auto clash = [&] {
            if (file.bytes.find(boundary) != std::string::npos) return true;
            return std::any_of(fields.begin(), fields.end(),
                               [&](const HttpFormField& f) { return f.value.find(boundary) != std::string::npos; });
        };
        while (clash()) boundary += "x";
        std::string& b = it->body;
        for (const auto& f : fields) {
            b += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + f.name + "\"\r\n\r\n";
            b += f.value + "\r\n";
        }
        b += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + file.fieldName + "\"; filename=\"" +
             file.fileName +
             "\"\r\nContent-Type: " + (file.contentType.empty() ? "application/octet-stream" : file.contentType) +
             "\r\n\r\n";
        b += file.bytes + "\r\n--" + boundary + "--\r\n";
        it->method = "POST";
        it->headerText = {"Content-Type", "multipart/form-data; boundary=" + boundary};
    }
    Launch(request);
    return request;
}

std::shared_ptr<HttpRequest> Http::PostBytes(const std::string& url, std::string bytes, const std::string& contentType,
                                             const HttpOptions& options) {
    auto request = Begin(url, options);
    auto it = Find(request.get());
    if (it != State().active.end()) {
        it->method = "POST";
        it->body = std::move(bytes);
        it->headerText = {"Content-Type", contentType.empty() ? std::string("application/octet-stream") : contentType};
    }
    Launch(request);
    return request;
}

void Http::Poll() {
    auto& active = State().active;
    const double now = emscripten_get_now();
    for (auto it = active.begin(); it != active.end();) {
        auto next = std::next(it);
        Transfer& t = *it;
        if (!t.fetch) {
            it = next;
            continue;
        }
        const double elapsed = now - t.startMs;
        const long status = t.fetch->status;
        if (t.overflow || (t.outcome == Outcome::Loaded && t.fetch->numBytes > t.maxBody)) {
            Close(it, status, "reply larger than the allowed size", false, false);
        } else if (t.outcome == Outcome::Loaded) {
            Close(it, status, "", false, true);
        } else if (t.outcome == Outcome::Failed) {
            // The browser gives no reason for a failed exchange (refused, name not
            // found, blocked by the page's origin rules); the host is all we can name.
            if (status > 0)
                Close(it, status, "", false, true); // an HTTP error status is a reply like any other
            else if (elapsed >= static_cast<double>(t.timeoutMs))
                Close(it, 0, "timed out after " + std::to_string(t.timeoutMs) + " ms", true, false);
            else
                Close(it, 0, "could not reach " + HostOf(t.request->Url()), false, false);
        } else if (elapsed >= static_cast<double>(t.timeoutMs)) {
            Close(it, 0, "timed out after " + std::to_string(t.timeoutMs) + " ms", true, false);
        } else if (t.fetch->readyState < 2 && elapsed >= static_cast<double>(t.connectTimeoutMs)) {
            Close(it, 0,
                  "no reply from " + HostOf(t.request->Url()) + " within " + std::to_string(t.connectTimeoutMs) + " ms",
                  true, false);
        }
        it = next;
    }
}

// Nothing can wait inside a page: the reply comes from the page's event loop.
void Http::WaitAndPoll(int) { Poll(); }

std::size_t Http::PendingCount() { return State().active.size(); }

void Http::AbortAll() {
    auto& active = State().active;
    while (!active.empty()) Close(active.begin(), 0, "aborted", false, false);
}

} // namespace Kestrune::Engine
#endif
