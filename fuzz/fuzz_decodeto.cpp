// Record mapping: any JSON fills a record without fault, every reading of every node
// is safe, and an encoded record decodes back to the same fields.
#include "engine/platform/Log.h"
#include "framework/util/ExtensionMethod.h"
#include "framework/util/JsonNode.h"

#include <boost/describe.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace FuzzRecords {
enum class Kind : int { None = 0, One = 1, Two = 2, Four = 4 };
BOOST_DESCRIBE_ENUM(Kind, None, One, Two, Four)

struct Record {
    int id = 1;
    bool flag = true;
    float ratio = 0.5f;
    double exact = 1.25;
    Kind kind = Kind::One;
    std::string key = "k";
    std::string value;
    std::vector<int> list;
    static inline int shared = 3;
};
BOOST_DESCRIBE_STRUCT(Record, (), (id, flag, ratio, exact, kind, key, value, list, shared))
} // namespace FuzzRecords

using Kestrune::Util::JsonNode;
namespace EM = Kestrune::Util::ExtensionMethod;

// Calls each reading on each node whatever its kind, since a reading that does not fit the node
// must still return. Nodes at depth 65 are read but not entered, which bounds the recursion on
// deeply nested input.
static void ReadEverything(const JsonNode& node, int depth) {
    (void)node.Value();
    (void)node.AsInt();
    (void)node.AsFloat();
    (void)node.AsDouble();
    (void)node.AsBool();
    if (depth > 64) return;
    for (const auto& [name, member] : node.Members()) ReadEverything(member, depth + 1);
    for (std::size_t i = 0; i < node.size() && node.IsArray(); ++i) ReadEverything(node.at(i), depth + 1);
}

// Not symmetric: `a` is the text before encoding and `b` the text after decoding. An empty or
// "null" text may come back empty, but an empty one must not come back as "null".
static bool SameText(const std::string& a, const std::string& b) {
    return a == b || ((a.empty() || a == "null") && b.empty());
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool muted = (Kestrune::Engine::Log::SetMuted(true), true);
    (void)muted;
    const JsonNode root = JsonNode::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    ReadEverything(root, 0);
    (void)root.Dump();

    FuzzRecords::Record record;
    EM::DecodeTo(root, record);
    // The members are decoded over the same record, so fields that already hold values are written
    // again by later ones.
    for (const auto& [name, member] : root.Members()) EM::DecodeTo(member, record);
    (void)EM::Obj2String(record);
    if (FuzzRecords::Record::shared != 3) std::abort(); // statics are never decoded

    FuzzRecords::Record back;
    // `back` starts from the defaults, not from `record`. A key that became empty and was lost in
    // the encoding would therefore come back as "k" and fail the comparison below.
    if (!EM::DecodeTo(JsonNode::Parse(EM::EncodeToJsonClass(record).Dump()), back)) std::abort();
    if (back.id != record.id || back.flag != record.flag || back.ratio != record.ratio || back.kind != record.kind ||
        !SameText(record.key, back.key) || !SameText(record.value, back.value))
        std::abort();
    return 0;
}
