/*
 * Checks the mapping between C++ structs described with Boost.Describe and JSON, and the JSON tree
 * it works on. DecodeTo fills a struct from a node, EncodeToJsonClass builds a node from a struct,
 * and Obj2String lists the fields as plain text. The decoding rules sit in one table whose rows
 * become small documents, are decoded into a new Probe and compared as text. Later tests join both
 * directions in a round trip, then look at the nodes alone: member order, absent placeholders,
 * refused input and repeated keys.
 */
#include "DataTestSupport.h"

#include "framework/util/ExtensionMethod.h"
#include "framework/util/JsonNode.h"

#include <boost/describe.hpp>
#include <gmock/gmock.h>

#include <limits>
#include <optional>

namespace RecordFixtures {

// The values are single bits, so a list of names can be told from one name: "Calm, Sleepy" must
// read as 1 | 4 = 5, a value no enumerator has.
enum class Mood : int { Calm = 1, Angry = 2, Sleepy = 4 };
BOOST_DESCRIBE_ENUM(Mood, Calm, Angry, Sleepy)

enum class Tiny : std::uint8_t { A = 1 };

// Holds an inherited field: id has to be decoded like Probe's own fields and comes first in the
// encoded and listed output.
struct Base {
    int id = 5;
};
BOOST_DESCRIBE_STRUCT(Base, (), (id))

// One field of every kind; the constructor values show what DecodeTo overwrites.
struct Probe : Base {
    bool flag = true;
    float ratio = 1.5f;
    Mood mood = Mood::Angry;
    std::string text = "init";
    double exact = 2.5;
    long long wide = 9;
    Tiny tiny = Tiny::A;
    std::vector<int> list{1};
    // Described along with the other fields although it is static: encoding and listing include
    // it, decoding must leave it at 42. As one variable for all Probes, a decoded value would leak
    // into later cases.
    static inline int counter = 42;
};
BOOST_DESCRIBE_STRUCT(Probe, (Base), (flag, ratio, mood, text, exact, wide, tiny, list, counter))

struct Texts {
    // Three texts for the encoder's skip rule: the empty one and the exact word "null" are left
    // out, while "Null" differs in case and is written.
    std::string empty;
    std::string nullWord = "null";
    std::string capital = "Null";
};
BOOST_DESCRIBE_STRUCT(Texts, (), (empty, nullWord, capital))

} // namespace RecordFixtures

namespace {

using namespace Kestrune;
using Kestrune::Util::JsonNode;
using RecordFixtures::Probe;
namespace EM = Kestrune::Util::ExtensionMethod;

// The field's value after decoding, as text, for one table of expectations.
std::string FieldText(const Probe& p, const std::string& field) {
    if (field == "id") return std::to_string(p.id);
    if (field == "flag") return p.flag ? "true" : "false";
    // std::to_string prints six decimals, hence "2.250000" for 2.25 in the table.
    if (field == "ratio") return std::to_string(p.ratio);
    if (field == "mood") return std::to_string(static_cast<int>(p.mood));
    if (field == "text") return p.text;
    if (field == "exact") return std::to_string(p.exact);
    if (field == "wide") return std::to_string(p.wide);
    if (field == "tiny") return std::to_string(static_cast<int>(p.tiny));
    // The size is enough to see a change: the initial list has one entry, while the JSON in the
    // table has two.
    if (field == "list") return std::to_string(p.list.size());
    if (field == "counter") return std::to_string(Probe::counter);
    // No row expects "?", so a misspelt field name in the table fails and cannot pass unnoticed.
    return "?";
}

struct Reading {
    const char* field;
    std::optional<const char*> member; // JSON value text; none = no member
    const char* expected;
};

// Each row names a field, the raw JSON for it and the expected text. For id, flag, ratio, mood and
// text an absent member does not keep the constructor value: it gives 0, false or an empty text.
TEST(RecordMapping, DecodeToReadsEveryMemberAsTheReadingsSay) {
    const Reading cases[] = {
        // int: JSON numbers and numeric strings; nothing with a point, exponent or separator
        {"id", "7", "7"},
        {"id", "\"7\"", "7"},
        {"id", "\" -12 \"", "-12"},
        {"id", "\"+3\"", "3"},
        {"id", "7.5", "0"},
        {"id", "1.0", "0"},
        {"id", "1e2", "0"},
        {"id", "\"abc\"", "0"},
        {"id", "\"12,000\"", "0"},
        {"id", "2147483647", "2147483647"},
        {"id", "2147483648", "0"},
        {"id", "\"-2147483648\"", "-2147483648"},
        {"id", "true", "0"},
        {"id", "[1]", "0"},
        {"id", std::nullopt, "0"},
        // bool
        {"flag", "false", "false"},
        {"flag", "\"FALSE\"", "false"},
        {"flag", "\"  true \"", "true"},
        {"flag", "0", "true"},
        {"flag", "\"yes\"", "true"},
        {"flag", "\"no\"", "true"},
        {"flag", "null", "true"},
        {"flag", "\"\"", "false"},
        {"flag", "{}", "false"},
        {"flag", std::nullopt, "false"},
        // float
        {"ratio", "2.25", "2.250000"},
        {"ratio", "\" -0.5 \"", "-0.500000"},
        {"ratio", "\"1e3\"", "1000.000000"},
        {"ratio", "3", "3.000000"},
        {"ratio", "3.4028235e38", "340282346638528859811704183484516925440.000000"},
        // a repeated key drops the written float texts: the double must still read
        {"ratio", "1, \"ratio\": 3.4028235e38", "340282346638528859811704183484516925440.000000"},
        {"ratio", "1, \"ratio\": -3.4028235e38", "-340282346638528859811704183484516925440.000000"},
        {"ratio", "1, \"ratio\": 3.5e38", "0.000000"},
        {"ratio", "\"1,5\"", "0.000000"},
        {"ratio", "\"abc\"", "0.000000"},
        {"ratio", std::nullopt, "0.000000"},
        // enumeration: exact names, name lists, numbers; else the integer reading
        {"mood", "\"Sleepy\"", "4"},
        {"mood", "\"Calm, Sleepy\"", "5"},
        {"mood", "\"4\"", "4"},
        {"mood", "7", "7"},
        {"mood", "\"sleepy\"", "0"},
        {"mood", "\"Calm,\"", "0"},
        {"mood", "\"Nope\"", "0"},
        {"mood", "\"\"", "0"},
        {"mood", std::nullopt, "0"},
        // string: member text
        {"text", "\"A\"", "A"},
        {"text", "\"a\\nb\"", "a\nb"},
        {"text", "7", "7"},
        {"text", "1.50", "1.50"},
        {"text", "-2.5E+3", "-2.5E+3"},
        {"text", "true", "true"},
        {"text", "null", "null"},
        {"text", "{\"x\":1}", ""},
        {"text", std::nullopt, ""},
        // left alone: double, other integer types, enumerations over them, lists, statics
        {"exact", "3.5", "2.500000"},
        {"wide", "3", "9"},
        {"tiny", "\"A\"", "1"},
        {"list", "[5,6]", "1"},
        {"counter", "1", "42"},
    };
    for (const auto& c : cases) {
        // The member text is pasted in unquoted, so a row can carry more than one value. The row
        // 1, "ratio": 3.5e38 becomes {"ratio":1, "ratio": 3.5e38}, where the later value counts
        // and is too large for a float, giving 0.
        const std::string json = c.member ? std::string("{\"") + c.field + "\":" + *c.member + "}" : std::string("{}");
        // A new Probe for each row, so that a field left alone shows its constructor value and not
        // the result of an earlier row.
        Probe p;
        ASSERT_TRUE(EM::DecodeTo(JsonNode::Parse(json), p)) << json;
        EXPECT_EQ(FieldText(p, c.field), c.expected) << json;
    }
}

TEST(RecordMapping, DecodeToAssignsUnmatchedFieldsAndIgnoresUnknownMembers) {
    Probe p;
    ASSERT_TRUE(EM::DecodeTo(JsonNode::Parse(R"({"id":7,"text":"A","unknown":1})"), p));
    EXPECT_EQ(p.id, 7);
    EXPECT_EQ(p.text, "A");
    EXPECT_FALSE(p.flag);    // was true
    EXPECT_EQ(p.ratio, 0.f); // was 1.5
    // Mood has int as its fixed underlying type, so 0 is a valid value although no enumerator has
    // it.
    EXPECT_EQ(p.mood, RecordFixtures::Mood{0});
    EXPECT_EQ(p.exact, 2.5);       // doubles are not decoded
    EXPECT_EQ(Probe::counter, 42); // nor statics
}

// An absent node is different from an empty object: {} decodes and resets fields, while a default
// node, a missing member or unparsable text returns false and changes nothing.
TEST(RecordMapping, DecodeToOnAnAbsentNodeLogsAndTouchesNothing) {
    DataTesting::LogCapture log;
    Probe p;
    p.id = 3;
    EXPECT_FALSE(EM::DecodeTo(JsonNode(), p));
    EXPECT_FALSE(EM::DecodeTo(JsonNode::Parse("{}")["missing"], p));
    EXPECT_FALSE(EM::DecodeTo(JsonNode::Parse("not json"), p));
    EXPECT_EQ(p.id, 3);
    EXPECT_EQ(p.text, "init");
    // One line for each of the three refused calls.
    EXPECT_EQ(log.Count("Not JsonClass!!!", Engine::LogType::Log), 3);
}

TEST(RecordMapping, EncodeToJsonClassWritesKnownKindsWithStaticsAndSkipsEmptyTexts) {
    Probe p;
    p.id = 3;
    // 0.1f widened to double is 0.10000000149..., so the expected 0.1 shows that the encoder
    // writes a float with float precision.
    p.ratio = 0.1f;
    p.mood = RecordFixtures::Mood::Sleepy;
    // The inherited id comes first, then the fields in described order, with the enumeration as
    // its number. wide, tiny and list are of kinds the encoder does not write, so they are
    // missing.
    EXPECT_EQ(EM::EncodeToJsonClass(p).Dump(),
              R"({"id":3,"flag":true,"ratio":0.1,"mood":4,"text":"init","exact":2.5,"counter":42})");
    EXPECT_EQ(EM::EncodeToJsonClass(RecordFixtures::Texts{}).Dump(), R"({"capital":"Null"})");
}

TEST(RecordMapping, EncodedRecordDecodesBackToTheSameFields) {
    Probe p;
    p.id = -8;
    p.flag = false;
    p.ratio = 3.25f;
    p.mood = RecordFixtures::Mood::Calm;
    p.text = "x \"y\"";
    // q starts with constructor values that differ from each value set on p, so a field that
    // decoding missed would show up.
    Probe q;
    ASSERT_TRUE(EM::DecodeTo(JsonNode::Parse(EM::EncodeToJsonClass(p).Dump()), q));
    EXPECT_EQ(q.id, p.id);
    EXPECT_EQ(q.flag, p.flag);
    EXPECT_EQ(q.ratio, p.ratio);
    EXPECT_EQ(q.mood, p.mood);
    EXPECT_EQ(q.text, p.text);

    // The ends of the float range, through the text and straight from the node.
    for (float edge : {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                       std::numeric_limits<float>::denorm_min()}) {
        SCOPED_TRACE(edge);
        // Written as 3.4028235e38, the largest float reads as a double slightly above it. It has
        // to round back to the edge and not count as too large; the smallest denormal must not
        // become 0.
        p.ratio = edge;
        Probe viaText, viaNode;
        ASSERT_TRUE(EM::DecodeTo(JsonNode::Parse(EM::EncodeToJsonClass(p).Dump()), viaText));
        // No text is involved here, so the number held by the node itself must carry the edge.
        ASSERT_TRUE(EM::DecodeTo(EM::EncodeToJsonClass(p), viaNode));
        EXPECT_EQ(viaText.ratio, edge);
        EXPECT_EQ(viaNode.ratio, edge);
    }
}

TEST(RecordMapping, Obj2StringListsEveryPublicFieldWithStatics) {
    RecordFixtures::Texts t;
    // Unlike the encoder, the listing skips nothing: the empty text and "null" both get a line.
    // The namespace separator is shown as a dot.
    EXPECT_EQ(EM::Obj2String(t), "RecordFixtures.Texts\nempty:\nnullWord:null\ncapital:Null\n");
    const std::string probe = EM::Obj2String(Probe{});
    // The enumeration appears by name here, as Angry, where the JSON has its number.
    EXPECT_THAT(probe, ::testing::StartsWith("RecordFixtures.Probe\nid:5\nflag:true\nratio:1.5\nmood:Angry\n"));
    EXPECT_THAT(probe, ::testing::HasSubstr("\nlist:[1]\ncounter:42\n"));
}

// Each part between underscores gets a capital and the underscores go, so a__b gives AB. Only a
// leading underscore stays: _x gives _X.
TEST(RecordMapping, ConvertClassString) {
    const std::pair<const char*, const char*> cases[] = {
        {"zh_simp", "ZhSimp"}, {"remote_config", "RemoteConfig"},
        {"a__b", "AB"},        {"_x", "_X"},
        {"abc_", "Abc"},       {"", ""},
    };
    for (auto [in, out] : cases) EXPECT_EQ(EM::ConvertClassString(in), out) << in;
}

// Lookups that find nothing return an absent node, which can be indexed again, so callers may
// chain lookups without a check at each level.
TEST(JsonNode, KeepsDocumentOrderAndGivesAbsentPlaceholders) {
    JsonNode root = JsonNode::Parse(R"({"b":1,"a":[true,"x"],"c":{"d":null}})");
    ASSERT_TRUE(root.IsObject());
    std::vector<std::string> names;
    for (auto& [name, node] : root.Members()) names.push_back(name);
    EXPECT_THAT(names, ::testing::ElementsAre("b", "a", "c"));
    EXPECT_EQ(root["a"].size(), 2u);
    EXPECT_EQ(root["a"].at(1).Value(), "x");
    EXPECT_TRUE(root["a"].at(2).IsAbsent());
    EXPECT_TRUE(root["zz"].IsAbsent());
    EXPECT_TRUE(root["zz"]["deeper"].IsAbsent());
    EXPECT_TRUE(root["a"]["b"].IsAbsent()); // a member of an array
    // A JSON null is a value that exists, with the text "null"; it is not the same as an absent
    // member.
    EXPECT_EQ(root["c"]["d"].Value(), "null");
    EXPECT_EQ(root.Dump(), R"({"b":1,"a":[true,"x"],"c":{"d":null}})");
}

TEST(JsonNode, TextThatIsNotJsonGivesTheAbsentNode) {
    for (const char* text : {"", "{", "[1,]", "{\"a\":1}x", "nul", "\"\xff\""})
        EXPECT_TRUE(JsonNode::Parse(text).IsAbsent()) << text;
    // Nesting is limited: 600 levels are refused and 100 are accepted, so the limit lies somewhere
    // between them.
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    EXPECT_TRUE(JsonNode::Parse(deep).IsAbsent());
    const std::string fine = std::string(100, '[') + std::string(100, ']');
    EXPECT_TRUE(JsonNode::Parse(fine).IsArray());
}

TEST(JsonNode, FloatTextsSurviveRepeatedKeysWithoutMixingUp) {
    // A repeated key moves values around; texts must then fall back, never swap.
    JsonNode root = JsonNode::Parse(R"({"a":"x","b":1.50,"a":2.50})");
    // The later of two equal keys wins, so "a" is 2.50 and no longer "x".
    EXPECT_EQ(root["a"].AsFloat(), 2.5f);
    EXPECT_EQ(root["b"].AsFloat(), 1.5f);
    // Compares only the start, since the text may be the written 1.50 or one made again from the
    // number.
    EXPECT_EQ(root["b"].Value().substr(0, 3), "1.5");
}

} // namespace
