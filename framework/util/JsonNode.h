#pragma once
#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kestrune::Util {

/// One node of a JSON document, with the member readings that the static tables and
/// the record mapping rely on. A node refers into a shared document (copying a node
/// is cheap and refers to the same value); the absent node stands for "no node" and
/// for a member that does not exist, and every reading of it is neutral.
///
/// Members keep their document order. The text of a number is kept as it was
/// written where the library would lose it (a float such as 1.50 reads back as
/// "1.50"), except for an integer minus zero, which reads as "0".
class JsonNode {
public:
    using Json = nlohmann::ordered_json;

    /// The absent node.
    JsonNode() = default;

    /// The document's root, or the absent node when `text` is not JSON (or nests
    /// deeper than 512 levels, which no file of ours does).
    static JsonNode Parse(std::string_view text);
    static JsonNode NewObject();
    static JsonNode NewArray();
    /// A new document holding `value`.
    static JsonNode FromJson(Json value);

    bool IsAbsent() const { return _node == nullptr; }
    bool IsObject() const { return _node && _node->is_object(); }
    bool IsArray() const { return _node && _node->is_array(); }
    bool IsString() const { return _node && _node->is_string(); }
    bool IsNumber() const { return _node && _node->is_number(); }
    bool IsBool() const { return _node && _node->is_boolean(); }
    bool IsNull() const { return _node && _node->is_null(); }

    /// Members of an object or elements of an array; 0 for anything else.
    std::size_t size() const;
    /// The member named exactly `member`, or the absent node (also on a non-object).
    JsonNode operator[](std::string_view member) const;
    /// Element `index` of an array, or the absent node.
    JsonNode at(std::size_t index) const;
    bool Has(std::string_view member) const;
    /// An object's members in document order; empty for anything else.
    std::vector<std::pair<std::string, JsonNode>> Members() const;

    /// Member text: a string's content; a number's or a literal's characters as
    /// written (true, false, null); the empty text for an object, an array or the
    /// absent node.
    std::string Value() const;
    /// The member text as a decimal 32-bit integer (blanks and a sign allowed, no
    /// decimal point, exponent or separator); 0 when it does not parse or is out of
    /// range, so 1.0, 12,000 and "" all read 0.
    int AsInt() const;
    /// The member text as a number ("-1.5e3"; invariant form); 0 when it does not parse.
    float AsFloat() const;
    double AsDouble() const;
    /// "true" / "false" in any case (blanks allowed) give that value; any other
    /// non-empty text is true (0, 1 and no included); the empty text is false.
    bool AsBool() const;

    /// The same readings of one member (`node[member].Value()` and so on), without
    /// making a node for it; the record mapping reads every field this way.
    std::string MemberValue(std::string_view member) const;
    int MemberInt(std::string_view member) const;
    float MemberFloat(std::string_view member) const;
    double MemberDouble(std::string_view member) const;
    bool MemberBool(std::string_view member) const;

    /// The node serialised (compact with indent < 0); the empty text for the absent
    /// node. Invalid UTF-8 in strings is replaced, never thrown.
    std::string Dump(int indent = -1) const;

    /// Building an object: each sets (or replaces) one member and returns *this. On
    /// anything but an object they do nothing. A float is stored by its shortest
    /// text, so 0.1f writes as 0.1. Like any change of a container, building may move
    /// the values below it: nodes taken from it before no longer refer to it.
    JsonNode& SetBool(std::string_view member, bool value);
    JsonNode& SetInt(std::string_view member, long long value);
    JsonNode& SetFloat(std::string_view member, float value);
    JsonNode& SetDouble(std::string_view member, double value);
    JsonNode& SetString(std::string_view member, std::string_view value);
    /// A copy of `value` (the absent node sets nothing).
    JsonNode& SetNode(std::string_view member, const JsonNode& value);
    /// Building an array: appends a copy of `value`; does nothing on a non-array.
    JsonNode& Append(const JsonNode& value);

    /// The library value behind the node, or null for the absent node.
    const Json* json() const { return _node; }

    /// The shared document behind the nodes (defined where nodes are made).
    struct Document;

private:
    JsonNode(std::shared_ptr<Document> doc, Json* node) : _doc(std::move(doc)), _node(node) {}
    Json* MutableObjectMember(std::string_view member);
    Json* FindMember(std::string_view member) const;

    std::shared_ptr<Document> _doc;
    Json* _node = nullptr;
};

} // namespace Kestrune::Util
