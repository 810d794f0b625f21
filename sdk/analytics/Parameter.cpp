/*
 * Names a parameter's value type and renders the parameter as one line of text, both driven by the
 * alternative its variant holds.
 */
#include "sdk/analytics/Parameter.h"

#include <charconv>

namespace Kestrune::Sdk {

const char* ParameterTypeName(ParameterType type) {
    switch (type) {
    case ParameterType::Text: return "text";
    case ParameterType::Integer: return "int";
    case ParameterType::Double: return "double";
    }
    return "text";
}

ParameterType Parameter::type() const {
    if (std::holds_alternative<std::int64_t>(value)) return ParameterType::Integer;
    if (std::holds_alternative<double>(value)) return ParameterType::Double;
    // Covers both a string and a null text; isNullText tells them apart.
    return ParameterType::Text;
}

std::string Parameter::Describe() const {
    std::string out = name + ":" + ParameterTypeName(type()) + "=";
    if (isNullText()) return out + "null";
    if (const auto* text = std::get_if<std::string>(&value)) return out + "\"" + *text + "\"";
    if (const auto* integer = std::get_if<std::int64_t>(&value)) return out + std::to_string(*integer);
    char buf[64];
    // Writes the shortest digits that read back as the same double, whatever the locale: 0.1 gives
    // 0.1, not 0.100000.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::get<double>(value));
    return out + std::string(buf, ec == std::errc{} ? end : buf);
}

} // namespace Kestrune::Sdk
