#pragma once
#include "framework/util/JsonNode.h"
#include "framework/util/NumberText.h"

#include <boost/describe/enum.hpp>
#include <boost/describe/enumerators.hpp>
#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/mp11/algorithm.hpp>

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

/// Moving data between plain records and JSON objects by field name, without code
/// per record type. A record type lists its public fields (own and inherited, static
/// ones too) with BOOST_DESCRIBE_STRUCT or BOOST_DESCRIBE_CLASS; an enumeration
/// lists its members with BOOST_DESCRIBE_ENUM (or BOOST_DESCRIBE_NESTED_ENUM) so
/// that its names parse. The record's type is the one the call is made with; a
/// record reached through a base-class reference is mapped as that base.
///
/// Field kinds, by the field's type:
///   bool; int32; enumeration over int32; float; double; std::string; anything else
///   (other integer types, containers, nested records) is left alone by DecodeTo and
///   not written by EncodeToJsonClass.
namespace Kestrune::Util::ExtensionMethod {

namespace RecordDetail {

enum class FieldKind { Bool, Int, Enum, Float, Double, String, Other };

template <class F>
constexpr FieldKind KindOf() {
    using T = std::remove_cv_t<F>;
    if constexpr (std::is_same_v<T, bool>)
        return FieldKind::Bool;
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return FieldKind::Int;
    else if constexpr (std::is_enum_v<T>) {
        if constexpr (std::is_same_v<std::underlying_type_t<T>, std::int32_t>)
            return FieldKind::Enum;
        else
            return FieldKind::Other;
    } else if constexpr (std::is_same_v<T, float>)
        return FieldKind::Float;
    else if constexpr (std::is_same_v<T, double>)
        return FieldKind::Double;
    else if constexpr (std::is_same_v<T, std::string>)
        return FieldKind::String;
    else
        return FieldKind::Other;
}

// What a descriptor's pointer points at: a non-static member (`F C::*`) or a
// static one (`F*`).
template <class P>
struct FieldOf;
template <class F, class C>
struct FieldOf<F C::*> {
    using type = F;
    static constexpr bool isStatic = false;
};
template <class F>
struct FieldOf<F*> {
    using type = F;
    static constexpr bool isStatic = true;
};

template <class D>
using FieldType = typename FieldOf<std::remove_cv_t<decltype(D::pointer)>>::type;
template <class D>
constexpr bool IsStatic = FieldOf<std::remove_cv_t<decltype(D::pointer)>>::isStatic;

template <class D, class T>
auto& FieldRef(T& o) {
    if constexpr (IsStatic<D>) {
        (void)o;
        return *D::pointer;
    } else {
        return o.*D::pointer;
    }
}

// Public data members, own and inherited, static ones included, in the order
// they are described (bases first).
constexpr unsigned kPublicFields =
    boost::describe::mod_public | boost::describe::mod_inherited | boost::describe::mod_any_member;

template <class T, class Fn>
void ForEachField(Fn&& fn) {
    static_assert(boost::describe::has_describe_members<T>::value,
                  "describe the record's public fields with BOOST_DESCRIBE_STRUCT or BOOST_DESCRIBE_CLASS");
    boost::mp11::mp_for_each<boost::describe::describe_members<T, kPublicFields>>([&](auto descriptor) {
        using D = decltype(descriptor);
        if constexpr ((D::modifiers & boost::describe::mod_function) == 0) fn(descriptor);
    });
}

/// An enumeration's value from a member name (exact case), a comma-separated list
/// of names whose values are combined, or a number; none when that fails.
template <class E>
std::optional<E> ParseEnum(std::string_view text) {
    using U = std::underlying_type_t<E>;
    U combined = 0;
    std::size_t from = 0;
    while (true) {
        std::size_t comma = text.find(',', from);
        std::string_view part = NumberText::TrimBlanks(
            text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        if (part.empty()) return std::nullopt;
        if ((part[0] >= '0' && part[0] <= '9') || part[0] == '-' || part[0] == '+') {
            auto number = NumberText::ParseInt32(part);
            if (!number) return std::nullopt;
            combined = static_cast<U>(combined | *number);
        } else {
            bool found = false;
            if constexpr (boost::describe::has_describe_enumerators<E>::value) {
                boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto member) {
                    if (!found && part == member.name) {
                        combined = static_cast<U>(combined | static_cast<U>(member.value));
                        found = true;
                    }
                });
            }
            if (!found) return std::nullopt;
        }
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    return static_cast<E>(combined);
}

void LogNotJsonClass();
/// The type's full name in the framework's dotted form ("Kestrune.Statics.Data").
std::string TypeName(const std::type_info& type);
std::string FloatText(float value);
std::string FloatText(double value);

template <class F>
std::string DefaultText(const F& value) {
    using T = std::remove_cv_t<F>;
    if constexpr (std::is_same_v<T, bool>)
        return value ? "true" : "false";
    else if constexpr (std::is_same_v<T, std::string>)
        return value;
    else if constexpr (std::is_floating_point_v<T>)
        return FloatText(value);
    else if constexpr (std::is_integral_v<T>)
        return std::to_string(value);
    else if constexpr (std::is_enum_v<T>) {
        std::string name;
        if constexpr (boost::describe::has_describe_enumerators<T>::value) {
            boost::mp11::mp_for_each<boost::describe::describe_enumerators<T>>([&](auto member) {
                if (name.empty() && member.value == value) name = member.name;
            });
        }
        return name.empty() ? std::to_string(static_cast<std::underlying_type_t<T>>(value)) : name;
    } else if constexpr (requires {
                             value.has_value();
                             *value;
                         }) {
        return value.has_value() ? DefaultText(*value) : std::string();
    } else if constexpr (requires {
                             value.begin();
                             value.end();
                         }) {
        std::string out = "[";
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ", ";
            first = false;
            out += DefaultText(item);
        }
        return out + "]";
    } else {
        return TypeName(typeid(T));
    }
}

} // namespace RecordDetail

/// Fills the public, non-static fields of `o` from the members of `jsonNode` with the
/// same names (see JsonNode for the readings): bool, int32, float and string fields
/// always, so a field without a member becomes false, 0 or ""; an enumeration over
/// int32 by name, names list or number, else by the integer reading; other fields
/// are left alone. Logs "Not JsonClass!!!" and gives false when the node is absent.
template <class T>
bool DecodeTo(const JsonNode& jsonNode, T& o) {
    using namespace RecordDetail;
    if (jsonNode.IsAbsent()) {
        LogNotJsonClass();
        return false;
    }
    ForEachField<T>([&](auto descriptor) {
        using D = decltype(descriptor);
        using F = FieldType<D>;
        constexpr FieldKind kind = KindOf<F>();
        if constexpr (!IsStatic<D> && !std::is_const_v<F> && kind != FieldKind::Other && kind != FieldKind::Double) {
            F& field = FieldRef<D>(o);
            if constexpr (kind == FieldKind::Bool)
                field = jsonNode.MemberBool(D::name);
            else if constexpr (kind == FieldKind::Int)
                field = jsonNode.MemberInt(D::name);
            else if constexpr (kind == FieldKind::Float)
                field = jsonNode.MemberFloat(D::name);
            else if constexpr (kind == FieldKind::String)
                field = jsonNode.MemberValue(D::name);
            else if constexpr (kind == FieldKind::Enum) {
                const std::string text = jsonNode.MemberValue(D::name);
                std::optional<F> parsed = text.empty() ? std::nullopt : ParseEnum<F>(text);
                field = parsed ? *parsed : static_cast<F>(jsonNode.MemberInt(D::name));
            }
        }
    });
    return true;
}

/// A new JSON object with one member per public field of `o`, static ones included:
/// bool, int32 (and enumerations over it, as numbers), float and double as their
/// values, a string unless it is empty or exactly "null". Other fields are skipped.
template <class T>
JsonNode EncodeToJsonClass(const T& o) {
    using namespace RecordDetail;
    JsonNode out = JsonNode::NewObject();
    ForEachField<T>([&](auto descriptor) {
        using D = decltype(descriptor);
        using F = FieldType<D>;
        constexpr FieldKind kind = KindOf<F>();
        const auto& field = FieldRef<D>(o);
        if constexpr (kind == FieldKind::Bool)
            out.SetBool(D::name, field);
        else if constexpr (kind == FieldKind::Int)
            out.SetInt(D::name, field);
        else if constexpr (kind == FieldKind::Enum)
            out.SetInt(D::name, static_cast<std::int32_t>(field));
        else if constexpr (kind == FieldKind::Float)
            out.SetFloat(D::name, field);
        else if constexpr (kind == FieldKind::Double)
            out.SetDouble(D::name, field);
        else if constexpr (kind == FieldKind::String) {
            if (!field.empty() && field != "null") out.SetString(D::name, field);
        }
    });
    return out;
}

/// A debugging dump: the type's name and a line feed, then "name:value\n" for every
/// public field, static ones included.
template <class T>
std::string Obj2String(const T& o) {
    using namespace RecordDetail;
    std::string out = TypeName(typeid(T)) + "\n";
    ForEachField<T>([&](auto descriptor) {
        using D = decltype(descriptor);
        out.append(D::name).append(":").append(DefaultText(FieldRef<D>(o))).append("\n");
    });
    return out;
}

/// The PascalCase form of a snake_case name: the first character upper-cased, every
/// later underscore dropped and the character after it upper-cased
/// (zh_simp -> ZhSimp, a__b -> AB, _x -> _X, abc_ -> Abc).
std::string ConvertClassString(std::string_view inValue);

} // namespace Kestrune::Util::ExtensionMethod
