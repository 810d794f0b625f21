/*
 * Converts text between UTF-8, UTF-16 and UTF-16 stored as little-endian bytes. The two UTF-8
 * outputs share one encoder and differ only in how they treat an unpaired surrogate: one replaces
 * it, the other gives up. Decoding from UTF-8 repairs malformed input instead of failing. The
 * functions keep no state between calls.
 */
#include "framework/util/Utf16.h"

#include <utf8.h>

#include <iterator>

namespace Kestrune::Util::Utf16 {

namespace {

constexpr bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Appends the code points of `units`; an unpaired surrogate gives U+FFFD, or stops
// the conversion when `strict`.
bool Convert(std::u16string_view units, std::string& out, bool strict) {
    const std::size_t start = out.size();
    // A surrogate pair needs four bytes but has six set aside for its two units, so the raw writes
    // through `o` stay in bounds.
    out.resize(start + units.size() * 3); // no unit takes more than three bytes
    char* o = out.data() + start;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        std::uint32_t cp = u;
        if (IsHigh(u) && i + 1 < units.size() && IsLow(units[i + 1])) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000u + ((static_cast<std::uint32_t>(u) - 0xD800u) << 10) +
                 (static_cast<std::uint32_t>(units[i + 1]) - 0xDC00u);
            // Steps over the low half, which would otherwise count as unpaired on the next pass.
            ++i;
        } else if (IsHigh(u) || IsLow(u)) {
            // Leaves `out` at its enlarged size, so the caller must discard it on false.
            if (strict) return false;
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            *o++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *o++ = static_cast<char>(0xC0 | (cp >> 6));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *o++ = static_cast<char>(0xE0 | (cp >> 12));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *o++ = static_cast<char>(0xF0 | (cp >> 18));
            *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return true;
}

} // namespace

std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    if (utf8::is_valid(text.begin(), text.end())) {
        // The unchecked decoder does no validation, so malformed text has to go through
        // replace_invalid first.
        utf8::unchecked::utf8to16(text.begin(), text.end(), std::back_inserter(out));
    } else {
        std::string clean;
        utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(clean));
        utf8::unchecked::utf8to16(clean.begin(), clean.end(), std::back_inserter(out));
    }
    return out;
}

std::string ToUtf8(std::u16string_view units) {
    std::string out;
    Convert(units, out, false);
    return out;
}

std::optional<std::string> ToUtf8Strict(std::u16string_view units) {
    std::string out;
    if (!Convert(units, out, true)) return std::nullopt;
    return out;
}

std::string ToLittleEndianBytes(std::string_view text) {
    std::u16string units = FromUtf8(text);
    std::string bytes;
    bytes.resize(units.size() * 2);
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Low byte first whatever the host's byte order: U+20AC becomes AC 20.
        bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    return bytes;
}

std::optional<std::u16string> FromLittleEndianBytes(std::string_view bytes) {
    // An odd length would leave half a unit at the end. Surrogate pairing is not checked here.
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Going through unsigned char keeps bytes from 0x80 up from sign-extending into the high
        // half.
        auto lo = static_cast<unsigned char>(bytes[2 * i]);
        auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] = static_cast<char16_t>(lo | (hi << 8));
    }
    return units;
}

} // namespace Kestrune::Util::Utf16
