/*
 * Turns text into integers and floating-point values, reporting failure as an empty optional.
 * Integers are accumulated digit by digit. Floating-point text takes two steps: the grammar check
 * rewrites it into one plain spelling, which std::from_chars then converts. The invariant and the
 * locale overloads share both steps and differ only in the separators they pass in. No state is
 * kept between calls.
 */
#include "framework/util/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace Kestrune::Util::NumberText {

namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <class Int>
std::optional<Int> ParseInteger(std::string_view text) {
    text = TrimBlanks(text);
    bool negative = false;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Blank text and a lone sign both end here, so neither reads as 0.
    if (i == text.size()) return std::nullopt;
    // Accumulate towards the negative side, which holds the larger magnitude.
    using Limits = std::numeric_limits<Int>;
    Int value = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) return std::nullopt;
        const Int digit = static_cast<Int>(text[i] - '0');
        // Tests before multiplying, since signed overflow is undefined. For 32 bits, after
        // 214748364 a digit 8 passes (the limit is -214748364) but a 9 fails (the limit is
        // -214748363).
        if (value < (Limits::min() + digit) / 10) return std::nullopt;
        value = static_cast<Int>(value * 10 - digit);
    }
    if (!negative) {
        // The minimum has no positive counterpart: "-2147483648" parses, "2147483648" does not.
        if (value == Limits::min()) return std::nullopt;
        value = static_cast<Int>(-value);
    }
    return value;
}

// Checks the number grammar and rewrites the text in the form std::from_chars reads
// ("-123.45e-6"), without separators; none when the text is not a number.
std::optional<std::string> Canonical(std::string_view text, char decimal, char group, bool groups) {
    text = TrimBlanks(text);
    // When both separators are the same character, it counts as the decimal point; otherwise the
    // digit loop would swallow it as a group.
    if (group == decimal) groups = false;
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        // A plus is dropped because std::from_chars accepts only a minus.
        if (text[i] == '-') out.push_back('-');
        ++i;
    }
    std::size_t digits = 0;
    for (; i < n; ++i) {
        if (IsDigit(text[i])) {
            out.push_back(text[i]);
            ++digits;
        } else if (!(groups && text[i] == group && digits > 0)) {
            break;
        }
    }
    if (i < n && text[i] == decimal) {
        ++i;
        std::size_t fraction = 0;
        std::string frac;
        for (; i < n && IsDigit(text[i]); ++i, ++fraction) frac.push_back(text[i]);
        // "5." is written as "5", while ".5" keeps its point and no leading zero.
        if (fraction > 0) {
            out.push_back('.');
            out += frac;
        }
        digits += fraction;
    }
    // Digits on either side of the point count, so "." and "-" fail here.
    if (digits == 0) return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        out.push_back('e');
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            if (text[i] == '-') out.push_back('-');
            ++i;
        }
        std::size_t expDigits = 0;
        for (; i < n && IsDigit(text[i]); ++i, ++expDigits) out.push_back(text[i]);
        if (expDigits == 0) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    return out;
}

// Requires the whole text to be consumed. from_chars gives the same error for too large and too
// small, so the long double reading tells them apart: for a float, 1e50 gives none and -1e-50
// gives -0.
template <class Real>
std::optional<Real> FromCanonical(const std::optional<std::string>& canonical) {
    if (!canonical) return std::nullopt;
    const char* first = canonical->data();
    const char* last = first + canonical->size();
    Real value{};
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec == std::errc() && end == last) return value;
    if (ec != std::errc::result_out_of_range) return std::nullopt;
    // Out of range either way: a magnitude too small to hold is zero, one too large
    // does not parse.
    long double wide = 0;
    auto [wideEnd, wideEc] = std::from_chars(first, last, wide);
    if (wideEc == std::errc() && wideEnd == last && std::fabs(wide) < 1.0L)
        return canonical->front() == '-' ? -Real(0) : Real(0);
    return std::nullopt;
}

struct Separators {
    char decimal;
    char group;
};

// Only the two characters are taken; the facet's grouping sizes are not consulted, so "1,2,3"
// reads as 123 where the comma groups.
Separators SeparatorsOf(const std::locale& locale) {
    const auto& facet = std::use_facet<std::numpunct<char>>(locale);
    return {facet.decimal_point(), facet.thousands_sep()};
}

} // namespace

// The result views the caller's characters, so it must not outlive them.
std::string_view TrimBlanks(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

std::optional<std::int32_t> ParseInt32(std::string_view text) { return ParseInteger<std::int32_t>(text); }
std::optional<std::int64_t> ParseInt64(std::string_view text) { return ParseInteger<std::int64_t>(text); }

std::optional<float> ParseFloat(std::string_view text) {
    // With groups off the comma is never skipped, so "12,000" gives none.
    return FromCanonical<float>(Canonical(text, '.', ',', false));
}
std::optional<double> ParseDouble(std::string_view text) {
    return FromCanonical<double>(Canonical(text, '.', ',', false));
}

std::optional<float> ParseFloat(std::string_view text, const std::locale& locale) {
    auto s = SeparatorsOf(locale);
    return FromCanonical<float>(Canonical(text, s.decimal, s.group, true));
}

std::optional<double> ParseDouble(std::string_view text, const std::locale& locale) {
    auto s = SeparatorsOf(locale);
    return FromCanonical<double>(Canonical(text, s.decimal, s.group, true));
}

} // namespace Kestrune::Util::NumberText
