/*
 * Converts between raw bytes and Base64 text with compile-time tables and no changing state.
 * Encode packs three bytes into a 24-bit number and cuts it into four 6-bit indexes into the
 * alphabet. Decode runs the opposite way through a reverse table, after white space is removed and
 * the length checked, and gives no result at the first character that does not fit.
 */
#include "framework/util/Base64.h"

#include <array>
#include <cstdint>

namespace Kestrune::Util::Base64 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts the alphabet at compile time. Entries start at -1 because 0 is a real value, that of
// 'A', so a negative entry can mark a character outside the alphabet.
constexpr std::array<std::int8_t, 256> MakeReverse() {
    std::array<std::int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr auto kReverse = MakeReverse();

constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

std::string Encode(std::string_view bytes) {
    // The group count is rounded up and the text prefilled with "=", so the tail code overwrites
    // only the characters that carry data. Four bytes give (4 + 2) / 3 * 4 = 8 characters, the
    // last two left as "=".
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    char* o = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3, o += 4) {
        const std::uint32_t v = (std::uint32_t{p[i]} << 16) | (std::uint32_t{p[i + 1]} << 8) | p[i + 2];
        o[0] = kAlphabet[(v >> 18) & 63];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = kAlphabet[(v >> 6) & 63];
        o[3] = kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t v = std::uint32_t{p[i]} << 16;
        if (rest == 2) v |= std::uint32_t{p[i + 1]} << 8;
        o[0] = kAlphabet[(v >> 18) & 63];
        o[1] = kAlphabet[(v >> 12) & 63];
        if (rest == 2) o[2] = kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::string> Decode(std::string_view text) {
    // White space is rare; only then is a cleaned copy made.
    std::string clean;
    for (char c : text) {
        if (IsSpace(c)) {
            clean.reserve(text.size());
            for (char d : text)
                if (!IsSpace(d)) clean.push_back(d);
            text = clean;
            break;
        }
    }
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        ++padding;
        // The length is a non-zero multiple of 4 here, so the index size - 2 exists.
        if (text[text.size() - 2] == '=') ++padding;
    }
    // "TQ==" has two padding characters, so the size is 4 / 4 * 3 - 2 = 1 byte. The writes below
    // leave out the same number of bytes in the last group.
    std::string out(text.size() / 4 * 3 - padding, '\0');
    char* o = out.data();
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            std::int8_t d = kReverse[static_cast<unsigned char>(c)];
            if (d < 0) {
                // "=" only as the last one or two characters of the text.
                if (!(c == '=' && last && k >= 4 - padding)) return std::nullopt;
                // Padding adds six zero bits, which keeps the real digits at their usual place in
                // the 24-bit number.
                d = 0;
            }
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        *o++ = static_cast<char>((v >> 16) & 0xFF);
        if (!last || padding < 2) *o++ = static_cast<char>((v >> 8) & 0xFF);
        if (!last || padding < 1) *o++ = static_cast<char>(v & 0xFF);
    }
    return out;
}

} // namespace Kestrune::Util::Base64
