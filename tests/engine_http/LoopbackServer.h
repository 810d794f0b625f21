/*
 * Gives HTTP tests local servers to talk to, both well-behaved and broken. LoopbackServer runs
 * cpp-httplib on its own thread: a handler turns each request into a ReceivedRequest, stores it,
 * then answers from the route table, while the test thread sets routes and reads the records under
 * the same mutex. RawServer works on bare sockets to produce connections that never get a reply,
 * and ClosedPort yields a port for refused connections. All of them let the kernel choose the
 * port, so tests need no fixed numbers.
 */
#pragma once
// Loopback servers for tests that talk HTTP: a real one (cpp-httplib) that records
// what it received, in order, and raw sockets that misbehave on purpose.

// The packaged library is built with these; the header's structs change with them.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Kestrune::Testing {

struct ReceivedPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string data;
};

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;                                      ///< raw body of a non-multipart request
    std::vector<std::pair<std::string, std::string>> form; ///< url-encoded fields, in order
    std::vector<ReceivedPart> parts;                       ///< multipart parts, in order
    // Looks through the url-encoded fields first, then the multipart parts, and returns the first
    // match. A missing field gives an empty string, just like a field sent empty; check form or
    // parts directly where that matters.
    std::string Field(const std::string& name) const {
        for (auto& [k, v] : form)
            if (k == name) return v;
        for (auto& p : parts)
            if (p.name == name) return p.data;
        return {};
    }
};

struct Route {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    /// How long the server thinks before it answers.
    std::chrono::milliseconds delay{0};
};

// Undoes url-encoding for one name or value: "a%2Bb+c" becomes "a+b c". A percent sign without two
// hex digits after it is kept as it stands.
inline std::string FormDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            // Skips the two hex digits; the loop's own increment steps over the percent sign.
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Splits before decoding, so an encoded & or = inside a value does not break it apart: "a=1%262&b"
// gives a with "1&2" and b with an empty value. Order and duplicates are kept.
inline std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t start = 0;
    // The bound is inclusive so that a trailing & still yields its last, empty field. An empty
    // body needs the extra test, or it would give one blank field.
    while (start <= body.size() && !body.empty()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string pair = body.substr(start, end - start);
        std::size_t eq = pair.find('=');
        if (eq == std::string::npos)
            out.emplace_back(FormDecode(pair), "");
        else
            out.emplace_back(FormDecode(pair.substr(0, eq)), FormDecode(pair.substr(eq + 1)));
        start = end + 1;
    }
    return out;
}

/// A real HTTP server on 127.0.0.1 and a free port, answering from a table of
/// routes by path (unknown paths: 404) and recording every request.
class LoopbackServer {
public:
    LoopbackServer() {
        _server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            ReceivedRequest r;
            r.method = req.method;
            r.path = req.path;
            // Recorded before the answer goes out, so a client that has its reply can rely on the
            // request being in the list.
            Record(std::move(r));
            Answer(req.path, res);
        });
        // With a content reader the library does not fill req.body, so the handler must pull the
        // body in itself, as parts or as raw bytes.
        _server.Post(".*",
                     [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                         ReceivedRequest r;
                         r.method = req.method;
                         r.path = req.path;
                         r.contentType = req.get_header_value("Content-Type");
                         if (req.is_multipart_form_data()) {
                             reader(
                                 [&](const httplib::MultipartFormData& f) {
                                     // Called once at the start of each part. The data callback
                                     // below may then run several times for that part, and appends
                                     // to the entry added here.
                                     r.parts.push_back({f.name, f.filename, f.content_type, {}});
                                     return true;
                                 },
                                 [&](const char* data, std::size_t n) {
                                     r.parts.back().data.append(data, n);
                                     return true;
                                 });
                         } else {
                             reader([&](const char* data, std::size_t n) {
                                 r.body.append(data, n);
                                 return true;
                             });
                             // Searches instead of comparing, because the header may carry a
                             // charset after the type. The raw body is kept alongside the parsed
                             // fields.
                             if (r.contentType.find("application/x-www-form-urlencoded") != std::string::npos)
                                 r.form = ParseForm(r.body);
                         }
                         Record(std::move(r));
                         Answer(req.path, res);
                     });
        // One request per connection, so stop() need not wait out an idle keep-alive.
        _server.set_keep_alive_max_count(1);
        _port = _server.bind_to_any_port("127.0.0.1");
        // The port is bound before the thread starts, so it is known from here on. The wait that
        // follows matters for the destructor: stop() acts only on a running server, and stopping
        // too early would leave join() waiting.
        _thread = std::thread([this] { _server.listen_after_bind(); });
        while (!_server.is_running()) std::this_thread::yield();
    }
    ~LoopbackServer() {
        // Stopping makes listen_after_bind return, which lets the thread be joined before the
        // members its handlers use are destroyed.
        _server.stop();
        if (_thread.joinable()) _thread.join();
    }
    // The handlers and the thread capture this, so the object must stay where it was built.
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return _port; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(_port); }

    // Replaces an earlier route for the same path, and may be called while the server is running.
    void Set(const std::string& path, Route route) {
        std::lock_guard lock(_mutex);
        _routes[path] = std::move(route);
    }
    // Leaves the other Route fields at their defaults: a JSON content type and no delay.
    void Set(const std::string& path, int status, std::string body) { Set(path, Route{status, std::move(body)}); }

    // Returns a copy taken under the lock, so requests arriving later do not change it.
    std::vector<ReceivedRequest> Requests() const {
        std::lock_guard lock(_mutex);
        return _requests;
    }
    std::vector<std::string> Paths() const {
        std::lock_guard lock(_mutex);
        std::vector<std::string> out;
        for (auto& r : _requests) out.push_back(r.path);
        return out;
    }
    int CountFor(const std::string& path) const {
        std::lock_guard lock(_mutex);
        int n = 0;
        for (auto& r : _requests) n += r.path == path ? 1 : 0;
        return n;
    }
    void ClearRequests() {
        std::lock_guard lock(_mutex);
        _requests.clear();
    }

private:
    void Record(ReceivedRequest r) {
        std::lock_guard lock(_mutex);
        _requests.push_back(std::move(r));
    }
    void Answer(const std::string& path, httplib::Response& res) {
        Route route;
        {
            std::lock_guard lock(_mutex);
            auto it = _routes.find(path);
            if (it == _routes.end()) {
                res.status = 404;
                res.set_content("not found", "text/plain");
                return;
            }
            // Copies the route so the lock can be released before the delay. Sleeping with it held
            // would block recording, other answers and the test's own calls.
            route = it->second;
        }
        if (route.delay.count() > 0) std::this_thread::sleep_for(route.delay);
        res.status = route.status;
        res.set_content(route.body, route.contentType.c_str());
    }

    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
    // Guards _routes and _requests, which the server's threads and the test thread share. It is
    // mutable so that the const readers can lock it.
    mutable std::mutex _mutex;
    std::map<std::string, Route> _routes;
    std::vector<ReceivedRequest> _requests;
};

/// A listening socket on 127.0.0.1 that misbehaves: Silent accepts connections at
/// the kernel level and never answers; Hangup accepts and closes at once.
class RawServer {
public:
    enum class Mode { Silent, Hangup };
    explicit RawServer(Mode mode) : _mode(mode) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the kernel for a free port; getsockname below reads back which one it chose.
        addr.sin_port = 0;
        ::bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(_fd, 16);
        socklen_t len = sizeof addr;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
        // Silent needs no thread: the kernel completes connections into the listen backlog, and
        // since nothing accepts them, the client waits for a reply that never comes.
        if (_mode == Mode::Hangup) {
            _thread = std::thread([this] {
                while (!_stop) {
                    int c = ::accept(_fd, nullptr, nullptr);
                    if (c < 0) break;
                    ::close(c);
                }
            });
        }
    }
    ~RawServer() {
        // Set before the shutdown, which on Linux makes a blocked accept fail, so the loop ends by
        // one check or the other. In Silent mode there is no thread to join.
        _stop = true;
        ::shutdown(_fd, SHUT_RDWR);
        ::close(_fd);
        if (_thread.joinable()) _thread.join();
    }
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    int port() const { return _port; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(_port); }

private:
    Mode _mode;
    int _fd = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

/// A loopback port with nothing listening on it (bound once, then released).
inline int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // The chosen port has to be read back before the socket is closed.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

} // namespace Kestrune::Testing
