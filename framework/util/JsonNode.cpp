/*
 * Gives handle-like access to a JSON tree held by the nlohmann library. A handle pairs a shared
 * pointer to the document with a plain pointer to one node in it, so handles made from one another
 * see the same data. Parse builds the tree and also keeps the written text of its floats, which
 * the readers prefer over the stored double. Reads go through helpers that turn a null node or an
 * unsuitable type into a default value. Writes to members go through MutableObjectMember, which
 * drops the float texts before anything changes.
 */
#include "framework/util/JsonNode.h"

#include "framework/util/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <unordered_map>

namespace Kestrune::Util {

// Owned jointly by the handles that point into it. Node pointers refer to places inside `root`, so
// the document is created on the heap and only its shared pointer is moved.
struct JsonNode::Document {
    Json root;
    // The written text of each float number, for the member text: the library keeps
    // only the double. Keyed by node address, so it is dropped when the document is
    // changed after parsing.
    std::unordered_map<const Json*, std::string> floatTexts;
};

namespace {

using Json = JsonNode::Json;

// Counts open objects and arrays together: 512 levels are accepted, and the 513th stops the parse.
constexpr int kMaxDepth = 512;

// The library's own tree builder, plus the written text of every float and a depth
// limit (the library's serialiser and copies recurse).
class RecordingBuilder {
public:
    // The false turns off exceptions in the library's builder, so a syntax error comes back as a
    // false result.
    explicit RecordingBuilder(Json& root) : _dom(root, false) {}

    bool null() { return _dom.null(); }
    bool boolean(bool v) { return _dom.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return _dom.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return _dom.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const std::string& text) {
        // Recorded in the order of the input, which AttachFloatTexts later relies on to find the
        // matching node. Node addresses cannot be used yet, as the tree is still growing.
        floats.emplace_back(v, text);
        return _dom.number_float(v, text);
    }
    bool string(std::string& v) { return _dom.string(v); }
    bool binary(Json::binary_t& v) { return _dom.binary(v); }
    // Returning false makes the parser stop at once. The depth is raised before the test, and a
    // refused level needs no lowering because the builder is not used after that.
    bool start_object(std::size_t n) { return ++_depth <= kMaxDepth && _dom.start_object(n); }
    bool key(std::string& k) { return _dom.key(k); }
    bool end_object() {
        --_depth;
        return _dom.end_object();
    }
    bool start_array(std::size_t n) { return ++_depth <= kMaxDepth && _dom.start_array(n); }
    bool end_array() {
        --_depth;
        return _dom.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
        return _dom.parse_error(position, token, ex);
    }

    std::vector<std::pair<double, std::string>> floats;

private:
    nlohmann::detail::json_sax_dom_parser<Json> _dom;
    int _depth = 0;
};

// Pairs the recorded float texts with the float nodes of the finished tree, both in
// document order. A repeated object key can reorder them; then the written texts
// are dropped and floats read in the library's own form.
void AttachFloatTexts(const Json& root, std::vector<std::pair<double, std::string>>& floats,
                      std::unordered_map<const Json*, std::string>& out) {
    // An explicit stack replaces recursion. Children are pushed in reverse so that the first one
    // is popped first, which gives the order of the input.
    std::vector<const Json*> stack{&root};
    std::size_t next = 0;
    while (!stack.empty()) {
        const Json* node = stack.back();
        stack.pop_back();
        if (node->is_object()) {
            const auto& items = node->get_ref<const Json::object_t&>();
            for (auto it = items.rbegin(); it != items.rend(); ++it) stack.push_back(&it->second);
        } else if (node->is_array()) {
            const auto& items = node->get_ref<const Json::array_t&>();
            for (auto it = items.rbegin(); it != items.rend(); ++it) stack.push_back(&*it);
        } else if (node->is_number_float()) {
            // {"a":1.5,"a":2.5} records two floats, but the tree keeps only 2.5. The comparison
            // with 1.5 fails, and all texts are dropped rather than risk one on the wrong node.
            if (next >= floats.size() || floats[next].first != node->get<double>()) {
                out.clear();
                return;
            }
            out.emplace(node, std::move(floats[next++].second));
        }
    }
    // Catches what the value check cannot: {"a":2.5,"a":2.5} matches its one remaining node and
    // leaves a recorded text over.
    if (next != floats.size()) out.clear();
}

// Folds only A to Z, so the result does not depend on the locale; other bytes must be equal as
// they are.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Brings a double into the range of `Real`. Infinities, NaN and values too large for the type read
// as 0.
template <class Real>
Real NarrowFinite(double value) {
    if (!std::isfinite(value)) return 0;
    if constexpr (std::is_same_v<Real, double>) {
        return value;
    } else {
        // Out of range is what rounds to infinity, not what exceeds the largest value:
        // the shortest text of the largest float (3.4028235e38) reads as a double just
        // above it and must round back down. Halfway to the next power rounds up.
        const double max = static_cast<double>(std::numeric_limits<Real>::max());
        // For float this is 2^(128 - 24 - 1) = 2^103, half the distance from the largest float,
        // 2^128 - 2^104, to 2^128.
        const double halfStep =
            std::ldexp(1.0, std::numeric_limits<Real>::max_exponent - std::numeric_limits<Real>::digits - 1);
        if (std::fabs(value) >= max + halfStep) return 0;
        // Values between the largest float and the halfway point are set to the limit by hand,
        // because casting a double beyond the target's range is not defined in C++.
        if (std::fabs(value) > max)
            return value < 0 ? -std::numeric_limits<Real>::max() : std::numeric_limits<Real>::max();
        return static_cast<Real>(value);
    }
}

} // namespace

// Any failure, whether bad syntax, too much nesting or an exception, gives an absent node and no
// partial tree, since the half-built document is released on return.
JsonNode JsonNode::Parse(std::string_view text) {
    auto doc = std::make_shared<Document>();
    RecordingBuilder builder(doc->root);
    bool ok = false;
    try {
        // The last two arguments demand that the text ends after one value and refuse comments.
        ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true, false);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok || doc->root.is_discarded()) return JsonNode();
    // Must wait until the tree is complete: the texts are keyed by node address, and nodes can
    // move while their container grows.
    if (!builder.floats.empty()) AttachFloatTexts(doc->root, builder.floats, doc->floatTexts);
    // Taken before the move below. Function arguments have no fixed order of evaluation, so
    // `&doc->root` written there could read an already emptied pointer.
    Json* root = &doc->root;
    return JsonNode(std::move(doc), root);
}

JsonNode JsonNode::NewObject() { return FromJson(Json::object()); }
JsonNode JsonNode::NewArray() { return FromJson(Json::array()); }

// Moves the value into a document of its own, so a new object or array shares nothing with other
// trees. Its float text table is empty, and floats therefore read in the library's form.
JsonNode JsonNode::FromJson(Json value) {
    auto doc = std::make_shared<Document>();
    doc->root = std::move(value);
    Json* root = &doc->root;
    return JsonNode(std::move(doc), root);
}

std::size_t JsonNode::size() const {
    // The library reports size 1 for a plain number or string; the type check makes such values
    // count as 0 here.
    if (!_node || !(_node->is_object() || _node->is_array())) return 0;
    return _node->size();
}

JsonNode JsonNode::operator[](std::string_view member) const {
    Json* value = FindMember(member);
    // The result shares `_doc`, so it keeps the whole document alive even after the handle it came
    // from is gone.
    return value ? JsonNode(_doc, value) : JsonNode();
}

JsonNode JsonNode::at(std::size_t index) const {
    if (!_node || !_node->is_array()) return JsonNode();
    auto& items = _node->get_ref<Json::array_t&>();
    // The library's vector does not check its index, so a position past the end is turned into an
    // absent node here.
    if (index >= items.size()) return JsonNode();
    return JsonNode(_doc, &items[index]);
}

bool JsonNode::Has(std::string_view member) const { return !(*this)[member].IsAbsent(); }

// Names are copied, but the nodes still point into this document, so a change made through one of
// them shows up here too.
std::vector<std::pair<std::string, JsonNode>> JsonNode::Members() const {
    std::vector<std::pair<std::string, JsonNode>> out;
    if (!_node || !_node->is_object()) return out;
    auto& items = _node->get_ref<Json::object_t&>();
    out.reserve(items.size());
    for (auto& [name, value] : items) out.emplace_back(name, JsonNode(_doc, &value));
    return out;
}

namespace {

// Gives null when the document was built in code or has been changed since parsing; the callers
// then fall back to the stored double.
const std::string* FloatTextOf(const JsonNode::Document* doc, const Json* node) {
    if (!doc || doc->floatTexts.empty()) return nullptr;
    auto it = doc->floatTexts.find(node);
    return it == doc->floatTexts.end() ? nullptr : &it->second;
}

// A number written as 1.50 reads back as "1.50" while its text is kept, and as "1.5" from the
// library afterwards. Objects, arrays and a missing node all give the empty text, but a JSON null
// gives "null".
std::string ReadValue(const JsonNode::Document* doc, const Json* node) {
    if (!node) return {};
    switch (node->type()) {
    case Json::value_t::string: return node->get_ref<const std::string&>();
    case Json::value_t::boolean: return node->get<bool>() ? "true" : "false";
    case Json::value_t::null: return "null";
    case Json::value_t::number_integer: return std::to_string(node->get<std::int64_t>());
    case Json::value_t::number_unsigned: return std::to_string(node->get<std::uint64_t>());
    case Json::value_t::number_float:
        if (const std::string* text = FloatTextOf(doc, node)) return *text;
        return node->dump();
    default: return {};
    }
}

// Out-of-range numbers give 0 and are not clamped. The parser stores whole numbers without a minus
// sign as unsigned, while SetInt stores signed ones, so both cases need the upper limit:
// 3000000000 reads as 0 either way.
int ReadAsInt(const Json* node) {
    if (!node) return 0;
    switch (node->type()) {
    case Json::value_t::number_integer: {
        auto v = node->get<std::int64_t>();
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() ? static_cast<int>(v) : 0;
    }
    case Json::value_t::number_unsigned: {
        auto v = node->get<std::uint64_t>();
        return v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(v) : 0;
    }
    case Json::value_t::string: return NumberText::ParseInt32(node->get_ref<const std::string&>()).value_or(0);
    default:
        // A float's text always has a point, an exponent or more digits than an int
        // holds; literals, objects and arrays are not numbers.
        return 0;
    }
}

float ReadAsFloat(const JsonNode::Document* doc, const Json* node) {
    if (!node) return 0.f;
    switch (node->type()) {
    case Json::value_t::number_integer: return static_cast<float>(node->get<std::int64_t>());
    case Json::value_t::number_unsigned: return static_cast<float>(node->get<std::uint64_t>());
    case Json::value_t::number_float:
        // Reading the written text straight as a float rounds once. Going through the stored
        // double would round twice and could end on a neighbouring float.
        if (const std::string* text = FloatTextOf(doc, node)) return NumberText::ParseFloat(*text).value_or(0.f);
        return NarrowFinite<float>(node->get<double>());
    case Json::value_t::string: return NumberText::ParseFloat(node->get_ref<const std::string&>()).value_or(0.f);
    default: return 0.f;
    }
}

// Needs no document, because the stored double already has the full precision of the result.
double ReadAsDouble(const Json* node) {
    if (!node) return 0.0;
    switch (node->type()) {
    case Json::value_t::number_integer: return static_cast<double>(node->get<std::int64_t>());
    case Json::value_t::number_unsigned: return static_cast<double>(node->get<std::uint64_t>());
    case Json::value_t::number_float: return NarrowFinite<double>(node->get<double>());
    case Json::value_t::string: return NumberText::ParseDouble(node->get_ref<const std::string&>()).value_or(0.0);
    default: return 0.0;
    }
}

// Follows the text of the value, not its numeric meaning: the number 0, the string "0" and a JSON
// null are all true. Objects, arrays and a missing node are false.
bool ReadAsBool(const Json* node) {
    if (!node) return false;
    switch (node->type()) {
    case Json::value_t::boolean: return node->get<bool>();
    case Json::value_t::string: {
        const auto& text = node->get_ref<const std::string&>();
        std::string_view trimmed = NumberText::TrimBlanks(text);
        if (EqualsIgnoreCase(trimmed, "true")) return true;
        if (EqualsIgnoreCase(trimmed, "false")) return false;
        // Tests the untrimmed text, so a string of blanks is true and only the empty string is
        // false. " False " has already been recognised above.
        return !text.empty();
    }
    case Json::value_t::null:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return true; // their text is never empty
    default: return false;
    }
}

} // namespace

// Compares the names one by one and returns the address inside the tree, so callers can read or
// change the value in place. Null stands for both a missing member and a node that is not an
// object.
Json* JsonNode::FindMember(std::string_view member) const {
    if (!_node || !_node->is_object()) return nullptr;
    for (auto& [name, value] : _node->get_ref<Json::object_t&>())
        if (name == member) return &value;
    return nullptr;
}

std::string JsonNode::Value() const { return ReadValue(_doc.get(), _node); }
int JsonNode::AsInt() const { return ReadAsInt(_node); }
float JsonNode::AsFloat() const { return ReadAsFloat(_doc.get(), _node); }
double JsonNode::AsDouble() const { return ReadAsDouble(_node); }
bool JsonNode::AsBool() const { return ReadAsBool(_node); }

// The member readers work on the found node directly, without making a handle and touching the
// shared count. A missing member reaches the helpers as null and gives the same default as an
// absent node.
std::string JsonNode::MemberValue(std::string_view member) const { return ReadValue(_doc.get(), FindMember(member)); }
int JsonNode::MemberInt(std::string_view member) const { return ReadAsInt(FindMember(member)); }
float JsonNode::MemberFloat(std::string_view member) const { return ReadAsFloat(_doc.get(), FindMember(member)); }
double JsonNode::MemberDouble(std::string_view member) const { return ReadAsDouble(FindMember(member)); }
bool JsonNode::MemberBool(std::string_view member) const { return ReadAsBool(FindMember(member)); }

std::string JsonNode::Dump(int indent) const {
    if (!_node) return {};
    // The replace handler writes invalid UTF-8, which SetString does not check for, as U+FFFD,
    // where the default handler would throw. A negative indent gives one line without extra
    // spaces.
    return _node->dump(indent, ' ', false, Json::error_handler_t::replace);
}

// Finds the place to write, adding the member when it is missing. All float texts go, even if the
// member exists: its address would stay the same after the assignment, and a lookup would return
// the old number's text. On anything but an object it returns null, and the setters then do
// nothing.
Json* JsonNode::MutableObjectMember(std::string_view member) {
    if (!_node || !_node->is_object()) return nullptr;
    // Addresses inside the document may move now.
    _doc->floatTexts.clear();
    auto& items = _node->get_ref<Json::object_t&>();
    for (auto& [name, value] : items)
        if (name == member) return &value;
    // A new member starts as a JSON null, which the calling setter overwrites.
    return &(*_node)[std::string(member)];
}

JsonNode& JsonNode::SetBool(std::string_view member, bool value) {
    if (Json* slot = MutableObjectMember(member)) *slot = value;
    return *this;
}

JsonNode& JsonNode::SetInt(std::string_view member, long long value) {
    if (Json* slot = MutableObjectMember(member)) *slot = static_cast<std::int64_t>(value);
    return *this;
}

JsonNode& JsonNode::SetFloat(std::string_view member, float value) {
    Json* slot = MutableObjectMember(member);
    if (!slot) return *this;
    // Plain widening would store 0.1f as 0.10000000149011612, and Dump would show those digits.
    // The value stays in this form only when it is not finite; the library then writes it as null,
    // and AsFloat reads it as 0.
    double wide = value;
    if (std::isfinite(value)) {
        // The shortest text that reads back as this float, widened: 0.1f is "0.1".
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
        if (ec == std::errc()) std::from_chars(buf, end, wide);
    }
    *slot = wide;
    return *this;
}

JsonNode& JsonNode::SetDouble(std::string_view member, double value) {
    if (Json* slot = MutableObjectMember(member)) *slot = value;
    return *this;
}

JsonNode& JsonNode::SetString(std::string_view member, std::string_view value) {
    if (Json* slot = MutableObjectMember(member)) *slot = std::string(value);
    return *this;
}

JsonNode& JsonNode::SetNode(std::string_view member, const JsonNode& value) {
    if (value.IsAbsent()) return *this;
    // The copy must come first. `value` may be a node of this same document, and adding a member
    // can move it, while overwriting the member can destroy it. An absent value returns earlier
    // and leaves an existing member as it was.
    Json copy = *value._node;
    if (Json* slot = MutableObjectMember(member)) *slot = std::move(copy);
    return *this;
}

JsonNode& JsonNode::Append(const JsonNode& value) {
    if (!_node || !_node->is_array() || value.IsAbsent()) return *this;
    // Copied before the array changes, because `value` may be the array itself or one of its
    // items, and push_back can move the items to new storage. That move is also why the float
    // texts, keyed by address, are cleared.
    Json copy = *value._node;
    _doc->floatTexts.clear();
    _node->push_back(std::move(copy));
    return *this;
}

} // namespace Kestrune::Util
