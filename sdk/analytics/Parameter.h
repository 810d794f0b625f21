#pragma once
#include <cstdint>
#include <string>
#include <variant>

namespace Kestrune::Sdk {

/// The three value types that app analytics accepts.
enum class ParameterType { Text, Integer, Double };

/// "text", "int" or "double": the type names used in the event files and in
/// recorded calls.
const char* ParameterTypeName(ParameterType type);

/// A named, typed event parameter. A text parameter may carry no value at all
/// (a null string), which is not the same as an empty one.
struct Parameter {
    struct NullText {
        bool operator==(const NullText&) const = default;
    };
    using Value = std::variant<NullText, std::string, std::int64_t, double>;

    std::string name;
    Value value;

    static Parameter Text(std::string name, std::string value) { return {std::move(name), std::move(value)}; }
    static Parameter NoText(std::string name) { return {std::move(name), NullText{}}; }
    static Parameter Integer(std::string name, std::int64_t value) { return {std::move(name), value}; }
    static Parameter Double(std::string name, double value) { return {std::move(name), value}; }

    ParameterType type() const;
    bool isNullText() const { return std::holds_alternative<NullText>(value); }
    /// `name:type=value`, text quoted, a null text as `null` ("placement:text=\"levelend\"").
    std::string Describe() const;

    bool operator==(const Parameter&) const = default;
};

} // namespace Kestrune::Sdk
