#pragma once
#include <cstdint>
#include <locale>
#include <optional>
#include <string_view>

namespace Kestrune::Util::NumberText {

/// True for the blanks that may surround a number: space, tab, line feed, vertical
/// tab, form feed and carriage return.
constexpr bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/// `text` without the blanks around it.
std::string_view TrimBlanks(std::string_view text);

/// A decimal integer: blanks around it, one optional sign, digits only. None when it
/// does not parse or lies outside the type's range.
std::optional<std::int32_t> ParseInt32(std::string_view text);
std::optional<std::int64_t> ParseInt64(std::string_view text);

/// A floating-point number in the invariant form: blanks around it, an optional sign,
/// digits with at most one '.', at least one digit, an optional exponent ("e" or "E",
/// an optional sign, digits). No group separators, no "inf" or "nan". None when it
/// does not parse or its magnitude is beyond the type's finite range.
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

/// The same grammar with the decimal and group separators of `locale`'s numpunct
/// facet; group separators may appear anywhere among the integer digits after the
/// first digit.
std::optional<float> ParseFloat(std::string_view text, const std::locale& locale);
std::optional<double> ParseDouble(std::string_view text, const std::locale& locale);

} // namespace Kestrune::Util::NumberText
