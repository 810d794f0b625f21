/*
 * Text helpers that keep UTF-8 at their edges and go through UTF-16 wherever lengths, escapes or
 * Base64 depend on code units. Number parsing, hashing and Base64 are delegated, and the functions
 * here decide what a failure becomes: zero, an empty text, a replacement character or no value.
 * They share no mutable state of their own, though the floating-point parsers read the global
 * locale.
 */
#include "framework/util/ExtensionMethod.h"

#include "engine/platform/Log.h"
#include "framework/util/Base64.h"
#include "framework/util/Md5.h"
#include "framework/util/NumberText.h"
#include "framework/util/Utf16.h"

#include <utf8.h>

#include <iterator>
#include <locale>

namespace Kestrune::Util::ExtensionMethod {

namespace {
constexpr char kHex[] = "0123456789abcdef";
} // namespace

std::string Color(std::string_view o, std::string_view color) {
    if (o.empty()) return {};
    std::string out;
    // The 16 is the fixed markup: 7 for the opening part, 1 for its bracket and 8 for the closing
    // tag.
    out.reserve(o.size() + color.size() + 16);
    out.append("<color=").append(color).append(">").append(o).append("</color>");
    return out;
}

std::string Red(std::string_view o) { return Color(o, "#ff0000"); }
std::string Green(std::string_view o) { return Color(o, "#00ff00"); }
std::string Blue(std::string_view o) { return Color(o, "#0000ff"); }
std::string Yellow(std::string_view o) { return Color(o, "#ffff00"); }
std::string Magenta(std::string_view o) { return Color(o, "#ff00ff"); }
std::string Cyan(std::string_view o) { return Color(o, "#00ffff"); }
std::string Orange(std::string_view o) { return Color(o, "#ffa500"); }

std::string Md5Sum(std::string_view strToEncrypt) {
    const Md5::Digest digest = Md5::Of(strToEncrypt);
    std::string out;
    out.reserve(digest.size() * 2);
    for (std::uint8_t byte : digest) {
        // High half first: byte 0x3A becomes "3", then "a".
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0x0F]);
    }
    return out;
}

// A default-constructed locale is a copy of the global one at this moment, so changing that
// changes what parses.
float FloatValue(std::string_view o) { return NumberText::ParseFloat(o, std::locale()).value_or(0.f); }
double DoubleValue(std::string_view o) { return NumberText::ParseDouble(o, std::locale()).value_or(0.0); }
int IntValue(std::string_view o) { return NumberText::ParseInt32(o).value_or(0); }
std::int64_t LongValue(std::string_view o) { return NumberText::ParseInt64(o).value_or(0); }

bool IsNullOrEmpty(std::string_view str) { return str.empty() || str == "null"; }
bool IsNullOrEmpty(const std::string* str) { return str == nullptr || IsNullOrEmpty(std::string_view(*str)); }

std::string Short(std::string_view o, int length) {
    // Negative lengths must become 0 before the cast, which would otherwise turn them into a huge
    // limit.
    const std::size_t limit = length < 0 ? 0 : static_cast<std::size_t>(length);
    // Every code unit takes at least one byte, so a short text needs no conversion.
    if (o.size() <= limit) return std::string(o);
    std::u16string units = Utf16::FromUtf8(o);
    // Three Korean syllables take 9 bytes but 3 units, so with a limit of 3 they fail the byte
    // test and still return whole here.
    if (units.size() <= limit) return std::string(o);
    // The dots come on top of the limit: "abcdef" cut to 3 gives "abc...", six units long.
    return Utf16::ToUtf8(std::u16string_view(units).substr(0, limit)) + "...";
}

std::optional<std::string> Short(const std::string* o, int length) {
    if (o == nullptr) return std::nullopt;
    return Short(std::string_view(*o), length);
}

// "A" becomes the bytes 41 00 and so "QQA=", not the "QQ==" that encoding its UTF-8 byte would
// give.
std::string EncodeToBase64(std::string_view txt) { return Base64::Encode(Utf16::ToLittleEndianBytes(txt)); }

std::string DecodeFromBase64(std::string_view base64) {
    auto bytes = Base64::Decode(base64);
    if (!bytes) {
        Engine::Log::Error("[ExtensionMethod.DecodeFromBase64] Base64 형식이 아닙니다.");
        return {};
    }
    const bool odd = bytes->size() % 2 != 0;
    // The conversion below is dereferenced unchecked and gives no value for an odd byte count, so
    // the stray byte must go first; its replacement character is appended afterwards.
    if (odd) bytes->pop_back();
    std::string text = Utf16::ToUtf8(*Utf16::FromLittleEndianBytes(*bytes));
    if (odd) text += "\xEF\xBF\xBD";
    return text;
}

// Each stage stops at its first failure and names it. The reason is written only then, so after a
// success `whyNot` still holds whatever the caller had in it.
std::optional<std::string> TryDecodeFromBase64(std::string_view base64, std::string* whyNot) {
    auto fail = [&](const char* reason) -> std::optional<std::string> {
        if (whyNot) *whyNot = reason;
        return std::nullopt;
    };
    auto bytes = Base64::Decode(base64);
    if (!bytes) return fail("not valid Base64");
    auto units = Utf16::FromLittleEndianBytes(*bytes);
    if (!units) return fail("not UTF-16LE text (odd number of bytes)");
    auto text = Utf16::ToUtf8Strict(*units);
    if (!text) return fail("not UTF-16LE text (unpaired surrogate)");
    return text;
}

std::string Unicode(std::string_view o) {
    // Valid text is copied as it is; only a broken one pays for the repair pass.
    if (utf8::is_valid(o.begin(), o.end())) return std::string(o);
    std::string out;
    utf8::replace_invalid(o.begin(), o.end(), std::back_inserter(out));
    return out;
}

std::string UTF8(std::string_view str) {
    std::string out;
    out.reserve(str.size());
    for (char16_t unit : Utf16::FromUtf8(str)) {
        if (unit >= 32 && unit <= 126) {
            out.push_back(static_cast<char>(unit));
        } else {
            out.append("\\u");
            out.push_back(kHex[(unit >> 12) & 0xF]);
            out.push_back(kHex[(unit >> 8) & 0xF]);
            out.push_back(kHex[(unit >> 4) & 0xF]);
            out.push_back(kHex[unit & 0xF]);
        }
    }
    return out;
}

std::string Join(const std::vector<std::string>& list, std::string_view delemiter) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Written before each item but the first, so none trails; empty items keep their place,
        // and "a", "", "b" with "," give "a,,b".
        if (i > 0) out.append(delemiter);
        out.append(list[i]);
    }
    return out;
}

std::string Join(const std::vector<const std::string*>& list, std::string_view delemiter) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out.append(delemiter);
        // A null item skips only its text; its delimiter is already written, so positions still
        // line up.
        if (list[i]) out.append(*list[i]);
    }
    return out;
}

} // namespace Kestrune::Util::ExtensionMethod
