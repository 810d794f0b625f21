#include "engine/platform/Http.h"

#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"
#include "engine/platform/Product.h"
#include "engine/platform/SharedLibraries.h"

#include <SDL_loadso.h>
#include <curl/curl.h>

#include <mutex>
#include <unordered_map>
#include <utility>

namespace Kestrune::Engine {

namespace {

/// libcurl, opened at the first request instead of linked: the library and the
/// two dozen it brings along (TLS, Kerberos, LDAP, SSH, IDN...) cost about ten
/// milliseconds at every process start, and most runs never make a request.
// One line a family of calls, kept as written.
// clang-format off
#define KESTRUNE_CURL_FUNCTIONS(X) \
    X(global_init) \
    X(easy_init) X(easy_setopt) X(easy_getinfo) X(easy_cleanup) X(easy_strerror) X(slist_append) X(slist_free_all) \
    X(mime_init) X(mime_addpart) X(mime_name) X(mime_filename) X(mime_type) X(mime_data) X(mime_free) \
    X(multi_init) X(multi_add_handle) X(multi_remove_handle) X(multi_perform) X(multi_poll) X(multi_info_read) \
    X(multi_strerror) X(multi_cleanup)
// clang-format on

/// The functions by their names less "curl_"; `ok` only when every one was found.
struct CurlApi {
    bool ok = false;
#define KESTRUNE_CURL_SLOT(name) decltype(&::curl_##name) name = nullptr;
    KESTRUNE_CURL_FUNCTIONS(KESTRUNE_CURL_SLOT)
#undef KESTRUNE_CURL_SLOT
};

CurlApi LoadCurl() {
    CurlApi api;
    void* lib = nullptr;
    for (const char* name : SharedLibraries::Curl())
        if ((lib = SDL_LoadObject(name))) break;
    if (!lib) {
        Log::Error(std::string("[Http] libcurl cannot be loaded: ") + SDL_GetError());
        return api;
    }
    // Stays loaded for the process: transfers and handles may outlive any caller.
    api.ok = true;
#define KESTRUNE_CURL_BIND(name)                                                                                       \
    api.name = reinterpret_cast<decltype(api.name)>(SDL_LoadFunction(lib, "curl_" #name));                             \
    api.ok = api.ok && api.name != nullptr;
    KESTRUNE_CURL_FUNCTIONS(KESTRUNE_CURL_BIND)
#undef KESTRUNE_CURL_BIND
    if (!api.ok) Log::Error(std::string("[Http] libcurl lacks a function: ") + SDL_GetError());
    return api;
}

const CurlApi& Curl() {
    static const CurlApi api = LoadCurl(); // once, whichever thread asks first
    return api;
}

constexpr long kDefaultConnectTimeoutMs = 10'000;
constexpr long kDefaultTimeoutMs = 30'000;

void GlobalInitOnce() {
    // curl_global_init is not safe to race with itself on every libcurl we may be
    // built against, so the first request of any thread does it exactly once.
    static std::once_flag once;
    std::call_once(once, [] { Curl().global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

struct HttpTransfers {
    CURLM* multi = nullptr;
    // Keeps every request alive while it is in flight, even when its caller has
    // dropped it; the request finishes (and frees its handles) on its own.
    std::unordered_map<CURL*, std::shared_ptr<HttpRequest>> active;

    HttpTransfers() = default;
    HttpTransfers(const HttpTransfers&) = delete;
    HttpTransfers& operator=(const HttpTransfers&) = delete;
    // The host that owned these transfers is gone: what is still in flight ends
    // as aborted (its holders see it done), then the transfer loop goes.
    ~HttpTransfers() {
        auto left = std::move(active);
        active.clear();
        for (auto& [easy, request] : left) {
            if (multi) Curl().multi_remove_handle(multi, easy);
            request->Finish(0, "aborted", false);
        }
        if (multi) Curl().multi_cleanup(multi);
    }

    CURLM* Multi() {
        if (!multi && Curl().ok) {
            GlobalInitOnce();
            multi = Curl().multi_init();
        }
        return multi;
    }
};

namespace {

// Per host: each frame loop polls its own transfers. A request outlives its
// state safely: it has finished and holds no transfer handle by then.
constinit ContextLocal<HttpTransfers> gHttp;
HttpTransfers& State() { return gHttp.Get(); }

} // namespace

// ---------------------------------------------------------------------------

HttpRequest::~HttpRequest() { ReleaseHandles(); }

void HttpRequest::ReleaseHandles() {
    if (_easy) Curl().easy_cleanup(static_cast<CURL*>(_easy));
    if (_mime) Curl().mime_free(static_cast<curl_mime*>(_mime));
    if (_headers) Curl().slist_free_all(static_cast<curl_slist*>(_headers));
    _easy = nullptr;
    _mime = nullptr;
    _headers = nullptr;
    _postBody.clear();
    _postBody.shrink_to_fit();
}

std::size_t HttpRequest::OnData(char* data, std::size_t size, std::size_t count, void* self) {
    auto* r = static_cast<HttpRequest*>(self);
    std::size_t n = size * count;
    if (r->_body.size() + n > r->_maxBody) {
        r->_overflow = true;
        return 0; // makes the transfer fail with a write error
    }
    r->_body.append(data, n);
    return n;
}

void HttpRequest::Abort() {
    if (_done) return;
    auto& state = State();
    auto* easy = static_cast<CURL*>(_easy);
    std::shared_ptr<HttpRequest> keep; // the map may hold the last owner of this request
    if (easy) {
        if (state.multi) Curl().multi_remove_handle(state.multi, easy);
        if (auto it = state.active.find(easy); it != state.active.end()) {
            keep = std::move(it->second);
            state.active.erase(it);
        }
    }
    Finish(0, "aborted", false);
}

// ---------------------------------------------------------------------------

namespace {

long OrDefault(long value, long fallback) { return value > 0 ? value : fallback; }

std::string CurlText(CURLcode code, const std::string& buffer) {
    // The error buffer is more specific ("Failed to connect to 127.0.0.1 port ...");
    // it names the host, never the path, query or body.
    if (!buffer.empty() && buffer[0] != '\0') return std::string(buffer.c_str());
    return Curl().easy_strerror(code);
}

} // namespace

std::shared_ptr<HttpRequest> Http::Begin(const std::string& url, const HttpOptions& options) {
    std::shared_ptr<HttpRequest> request(new HttpRequest());
    request->_url = url;
    request->_maxBody = options.maxBodyBytes;
    if (!State().Multi()) {
        request->Finish(0, "no HTTP library", false);
        return request;
    }
    CURL* easy = Curl().easy_init();
    if (!easy) {
        request->Finish(0, "could not create a transfer", false);
        return request;
    }
    request->_easy = easy;
    request->_errorBuffer.assign(CURL_ERROR_SIZE + 1, '\0');

    Curl().easy_setopt(easy, CURLOPT_URL, url.c_str());
    Curl().easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, request->_errorBuffer.data());
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::OnData);
    Curl().easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    // Worker-thread name resolution must not use signals.
    Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Both limits always set: libcurl's own default for the total is "forever".
    Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, OrDefault(options.connectTimeoutMs, kDefaultConnectTimeoutMs));
    Curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, OrDefault(options.timeoutMs, kDefaultTimeoutMs));
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // A URL from a settings file or a server reply must not reach file://, ftp:// and the like.
#if LIBCURL_VERSION_NUM >= 0x075500
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // The product's own name and version, so a server tells two games apart.
    const std::string userAgent = Product::UserAgent();
    Curl().easy_setopt(easy, CURLOPT_USERAGENT, userAgent.c_str());
    // "Expect: 100-continue" would hold every larger post back by a second.
    curl_slist* headers = Curl().slist_append(nullptr, "Expect:");
    request->_headers = headers;
    Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    return request;
}

void Http::Launch(const std::shared_ptr<HttpRequest>& request) {
    auto* easy = static_cast<CURL*>(request->_easy);
    if (!easy) return; // already finished with an error
    auto& state = State();
    CURLMcode rc = state.multi ? Curl().multi_add_handle(state.multi, easy) : CURLM_INTERNAL_ERROR;
    if (rc != CURLM_OK) {
        request->Finish(0, Curl().multi_strerror(rc), false);
        return;
    }
    state.active.emplace(easy, request);
}

std::shared_ptr<HttpRequest> Http::Get(const std::string& url, const HttpOptions& options) {
    auto request = Begin(url, options);
    if (auto* easy = static_cast<CURL*>(request->_easy)) Curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    Launch(request);
    return request;
}

std::shared_ptr<HttpRequest> Http::PostForm(const std::string& url, const std::vector<HttpFormField>& fields,
                                            const HttpOptions& options) {
    auto request = Begin(url, options);
    if (auto* easy = static_cast<CURL*>(request->_easy)) {
        std::string& body = request->_postBody;
        for (const auto& f : fields) {
            if (!body.empty()) body += '&';
            body += UrlEncode(f.name);
            body += '=';
            body += UrlEncode(f.value);
        }
        Curl().easy_setopt(easy, CURLOPT_POST, 1L);
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
        request->_headers = Curl().slist_append(static_cast<curl_slist*>(request->_headers),
                                                "Content-Type: application/x-www-form-urlencoded");
        Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, request->_headers);
    }
    Launch(request);
    return request;
}

std::shared_ptr<HttpRequest> Http::PostMultipart(const std::string& url, const std::vector<HttpFormField>& fields,
                                                 const HttpFilePart& file, const HttpOptions& options) {
    auto request = Begin(url, options);
    if (auto* easy = static_cast<CURL*>(request->_easy)) {
        curl_mime* mime = Curl().mime_init(easy);
        request->_mime = mime;
        for (const auto& f : fields) {
            curl_mimepart* part = Curl().mime_addpart(mime);
            Curl().mime_name(part, f.name.c_str());
            Curl().mime_data(part, f.value.data(), f.value.size());
        }
        curl_mimepart* part = Curl().mime_addpart(mime);
        Curl().mime_name(part, file.fieldName.c_str());
        Curl().mime_filename(part, file.fileName.c_str());
        Curl().mime_type(part, file.contentType.empty() ? "application/octet-stream" : file.contentType.c_str());
        Curl().mime_data(part, file.bytes.data(), file.bytes.size());
        Curl().easy_setopt(easy, CURLOPT_MIMEPOST, mime);
    }
    Launch(request);
    return request;
}

std::shared_ptr<HttpRequest> Http::PostBytes(const std::string& url, std::string bytes, const std::string& contentType,
                                             const HttpOptions& options) {
    auto request = Begin(url, options);
    if (auto* easy = static_cast<CURL*>(request->_easy)) {
        request->_postBody = std::move(bytes);
        const std::string& body = request->_postBody;
        Curl().easy_setopt(easy, CURLOPT_POST, 1L);
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
        std::string header =
            "Content-Type: " + (contentType.empty() ? std::string("application/octet-stream") : contentType);
        request->_headers = Curl().slist_append(static_cast<curl_slist*>(request->_headers), header.c_str());
        Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, request->_headers);
    }
    Launch(request);
    return request;
}

void Http::Poll() {
    auto& state = State();
    if (state.active.empty() || !state.multi) return;
    int running = 0;
    Curl().multi_perform(state.multi, &running);
    int left = 0;
    while (CURLMsg* msg = Curl().multi_info_read(state.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        CURLcode result = msg->data.result;
        auto it = state.active.find(easy);
        Curl().multi_remove_handle(state.multi, easy);
        if (it == state.active.end()) {
            Curl().easy_cleanup(easy);
            continue;
        }
        std::shared_ptr<HttpRequest> request = std::move(it->second);
        state.active.erase(it);
        long status = 0;
        Curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        std::string error;
        if (result != CURLE_OK) {
            error = request->_overflow ? std::string("reply larger than the allowed size")
                                       : CurlText(result, request->_errorBuffer);
        }
        request->Finish(status, std::move(error), result == CURLE_OPERATION_TIMEDOUT);
    }
}

void Http::WaitAndPoll(int maxMs) {
    auto& state = State();
    if (state.active.empty() || !state.multi) return;
    Curl().multi_poll(state.multi, nullptr, 0, maxMs > 0 ? maxMs : 0, nullptr);
    Poll();
}

std::size_t Http::PendingCount() { return State().active.size(); }

void Http::AbortAll() {
    auto& state = State();
    auto active = std::move(state.active);
    state.active.clear();
    for (auto& [easy, request] : active) {
        Curl().multi_remove_handle(state.multi, easy);
        request->Finish(0, "aborted", false);
    }
}

} // namespace Kestrune::Engine
