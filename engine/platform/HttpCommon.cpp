// What the curl transport (Http.cpp) and the browser's fetch (web/HttpFetch.cpp) share.
#include "engine/platform/Http.h"

#include <string>
#include <string_view>
#include <utility>

namespace Kestrune::Engine {

// Leaves _body alone, so whatever had arrived before an error stays readable through Body().
void HttpRequest::Finish(long status, std::string error, bool timedOut) {
    _status = status;
    _error = std::move(error);
    _timedOut = timedOut;
    _done = true;
    ReleaseHandles();
}

std::string Http::UrlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, because a signed byte above 0x7F would be negative and c >> 4 would index outside
    // hex.
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            // High nibble first: a space (0x20) becomes "%20", and each byte of a multi-byte
            // character gets its own triplet.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

} // namespace Kestrune::Engine
