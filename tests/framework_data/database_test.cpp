/*
 * Checks how JSON table text becomes records that can be found by id or key. DataBase::Parse reads
 * an array whose first object is a header, fills a record for each object row after it, and the
 * lookups read the resulting maps. The registry is static, so the fixture empties it around each
 * test. Later tests reach the same maps through Parser, which picks the record type from a table
 * name, and through Locale, which turns a key into display text.
 */
#include "DataTestSupport.h"

#include "engine/platform/Resources.h"
#include "engine/platform/TypeRegistry.h"
#include "framework/statics/DataBase.h"
#include "framework/statics/ExtensionMethod.h"
#include "framework/statics/Locale.h"
#include "framework/statics/Parser.h"
#include "framework/statics/RemoteConfig.h"
#include "framework/statics/Tables.h"

#include <gmock/gmock.h>

namespace TableFixtures {

// Counts ParseJson calls, so tests see which rows were filled.
class Counted : public Kestrune::Statics::Data {
public:
    std::string name;
    // Shared by all Counted records, so SetUp must clear it or entries from an earlier test would
    // break the exact comparisons. A row with key "two" and name "t" adds "two/t"; one without a
    // key adds "/negative".
    static inline std::vector<std::string> parsed;
    void ParseJson() override { parsed.push_back(key + "/" + name); }
};
// Boost.Describe sees only what is listed here; a new field left out of the list would not be
// found by code that walks the described members.
BOOST_DESCRIBE_STRUCT(Counted, (Kestrune::Statics::Data), (name))

class DerivedConfig : public Kestrune::Statics::RemoteConfig {};
BOOST_DESCRIBE_STRUCT(DerivedConfig, (Kestrune::Statics::RemoteConfig), ())

} // namespace TableFixtures

namespace {

using namespace Kestrune;
using Statics::DataBase;
using Statics::RemoteConfig;
using TableFixtures::Counted;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TYPE_BY = DataBase::TYPE_BY;

class DataBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Parse adds to existing maps instead of replacing them, so rows from an earlier test
        // would show up in the counts.
        DataBase::ResetForTests();
        Counted::parsed.clear();
    }
    void TearDown() override { DataBase::ResetForTests(); }

    static std::vector<std::string> KeysOf(const std::vector<Counted*>& records) {
        std::vector<std::string> out;
        for (auto* r : records) out.push_back(r->key);
        return out;
    }
};

// The first row is the header and makes no record, so three are stored. The ids run 7, 3, 5, so a
// sorted result would differ from table order. The missing value, the text id "3" and the number 9
// are read as "", 3 and "9".
const char* kConfig = R"([
  {"id":0,"key":"","value":""},
  {"id":7,"key":"A"},
  {"id":"3","key":"INTERSTIAL_INTERVAL","value":"60"},
  {"id":5,"key":"C","value":9}
])";

TEST_F(DataBaseTest, RowsAreFoundByIdAndKeyInTableOrder) {
    DataBase::Parse<RemoteConfig>(kConfig);
    EXPECT_EQ(DataBase::GetCount<RemoteConfig>(), 3);
    EXPECT_THAT(DataBase::GetIds<RemoteConfig>(), ElementsAre(7, 3, 5));
    EXPECT_THAT(DataBase::GetKeys<RemoteConfig>(), ElementsAre("A", "INTERSTIAL_INTERVAL", "C"));
    RemoteConfig* a = DataBase::Get<RemoteConfig>(7);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, DataBase::Get<RemoteConfig>("A"));
    EXPECT_EQ(a->id, 7);
    EXPECT_EQ(a->value, ""); // no member: the empty text
    EXPECT_EQ(DataBase::Get<RemoteConfig>(RemoteConfig::INTERSTIAL_INTERVAL)->value, "60");
    EXPECT_EQ(DataBase::Get<RemoteConfig>("C")->value, "9");
    EXPECT_EQ(DataBase::Get<RemoteConfig>("interstial_interval"), nullptr);
    auto byKey = DataBase::GetValuesToList<RemoteConfig>(TYPE_BY::KEY);
    ASSERT_EQ(byKey.size(), 3u);
    EXPECT_EQ(byKey[1]->key, "INTERSTIAL_INTERVAL");
    byKey.clear(); // a copy: the registry keeps its records
    EXPECT_EQ(DataBase::GetValues<RemoteConfig>(TYPE_BY::ID).size(), 3u);
}

TEST_F(DataBaseTest, AKeyOnlyHeaderGivesNoIdMapEvenWhenRowsCarryIds) {
    // The header alone decides which maps are made. It lacks an id here, so both rows go into the
    // key map only, and GetCount, which follows the id map, stays at 0 although two records are
    // stored.
    DataBase::Parse<Counted>(R"([{"key":""},{"id":1,"key":"a"},{"id":2,"key":"b"}])");
    EXPECT_EQ(DataBase::GetCount<Counted>(), 0);
    EXPECT_THAT(DataBase::GetIds<Counted>(), IsEmpty());
    EXPECT_THAT(DataBase::GetValues<Counted>(TYPE_BY::ID), IsEmpty());
    EXPECT_EQ(DataBase::Get<Counted>(1), nullptr);
    ASSERT_NE(DataBase::Get<Counted>("b"), nullptr);
    EXPECT_EQ(DataBase::Get<Counted>("b")->id, 2); // still filled from the row
}

// An id must be above zero and a key non-empty to enter its map, and each is judged on its own.
// "zero" and "noid" are found by key only, "two" both ways, and the rows with -4 and "x" by
// neither.
TEST_F(DataBaseTest, RowsWithoutUsableIdOrKeyAreFilledButUnreachableAndOthersSkipped) {
    DataBase::Parse<Counted>(R"([
      {"id":0,"key":""},
      {"id":0,"key":"zero","name":"z"},
      "a string row",
      {"id":-4,"key":"","name":"negative"},
      17,
      {"id":"x","name":"nan"},
      {"key":"noid","name":"n"},
      null,
      {"id":2,"key":"two","name":"t"},
      [1,2]
    ])");
    EXPECT_THAT(DataBase::GetIds<Counted>(), ElementsAre(2));
    EXPECT_THAT(DataBase::GetKeys<Counted>(), ElementsAre("zero", "noid", "two"));
    EXPECT_THAT(KeysOf(DataBase::GetValues<Counted>(TYPE_BY::KEY)), ElementsAre("zero", "noid", "two"));
    EXPECT_EQ(DataBase::Get<Counted>(0), nullptr);
    EXPECT_EQ(DataBase::Get<Counted>(-4), nullptr);
    // Every object row was made, filled and told, in order; the others were skipped.
    EXPECT_THAT(Counted::parsed, ElementsAre("zero/z", "/negative", "/nan", "noid/n", "two/t"));
}

TEST_F(DataBaseTest, TextThatIsNotATableLogsAndRegistersNothing) {
    DataTesting::LogCapture log;
    // Empty, malformed, a bare object, an empty array, a header with no rows after it, a number,
    // and a JSON string that only looks like an array. A lone header counts as a failure too.
    const char* texts[] = {"", "not json", "{\"id\":0,\"key\":\"\"}", "[]", "[{\"id\":0,\"key\":\"\"}]", "5", "\"[]\""};
    for (const char* text : texts) DataBase::Parse<RemoteConfig>(text);
    EXPECT_EQ(log.Count("!!!", Engine::LogType::Error), static_cast<int>(std::size(texts)));
    EXPECT_EQ(log.Lines().size(), std::size(texts));
    DataBase::Parse<RemoteConfig>(static_cast<const std::string*>(nullptr)); // absent: silent
    EXPECT_EQ(log.Lines().size(), std::size(texts));
    EXPECT_EQ(DataBase::GetCount<RemoteConfig>(), 0);
    EXPECT_THAT(DataBase::GetKeys<RemoteConfig>(), IsEmpty());
}

TEST_F(DataBaseTest, LookupsOfATypeNeverParsedAreEmpty) {
    DataBase::Parse<RemoteConfig>(kConfig);
    EXPECT_EQ(DataBase::Get<Statics::Locale>(1), nullptr);
    EXPECT_EQ(DataBase::Get<Statics::Locale>("A"), nullptr);
    EXPECT_EQ(DataBase::GetCount<Statics::Locale>(), 0);
    EXPECT_THAT(DataBase::GetValuesToList<Statics::Locale>(TYPE_BY::KEY), IsEmpty());
    EXPECT_THAT(DataBase::GetValues<RemoteConfig>(static_cast<TYPE_BY>(2)), IsEmpty());
    // Maps are kept per exact type: neither a base nor a derived type sees these rows.
    EXPECT_EQ(DataBase::Get<Statics::Data>(7), nullptr);
    EXPECT_EQ(DataBase::Get<TableFixtures::DerivedConfig>(7), nullptr);
}

TEST_F(DataBaseTest, LaterParsesAddToTheMapsAndRepeatedIdsKeepTheFirstRow) {
    DataTesting::LogCapture log;
    DataBase::Parse<Counted>(R"([{"id":0,"key":""},{"id":1,"key":"a","name":"first"}])");
    // Id 1 comes back with another key. The id map keeps "first" and one error is logged, but key
    // "c" is still free, so the second record enters the key map.
    DataBase::Parse<Counted>(R"([{"id":0,"key":""},{"id":2,"key":"b"},{"id":1,"key":"c","name":"again"}])");
    EXPECT_THAT(DataBase::GetIds<Counted>(), ElementsAre(1, 2));
    EXPECT_EQ(DataBase::Get<Counted>(1)->name, "first");
    EXPECT_EQ(DataBase::Get<Counted>("c")->name, "again"); // still reachable by its key
    EXPECT_EQ(log.Count(Engine::LogType::Error), 1);

    // A second session in the process loads the same table text: the records are
    // there already, nothing is added and nothing is reported.
    const std::size_t filled = Counted::parsed.size();
    // The unchanged size of parsed shows that ParseJson did not run, so the repeat is caught
    // before a row is filled. The clash over id 1 above had a different key and was reported.
    DataBase::Parse<Counted>(R"([{"id":0,"key":""},{"id":1,"key":"a","name":"first"}])");
    EXPECT_EQ(log.Count(Engine::LogType::Error), 1);
    EXPECT_EQ(Counted::parsed.size(), filled);
    EXPECT_THAT(DataBase::GetKeys<Counted>(), ElementsAre("a", "b", "c"));
}

TEST_F(DataBaseTest, ParserHandlesOnlyTheRemoteConfigTableByItsExactName) {
    Statics::Parser parser;
    // A name with no table behind it stores nothing. This one differs in case, and Locale is a
    // type DataBase can hold but not a name the parser knows here.
    parser.ParseStatic("remoteconfig", kConfig);
    parser.ParseStatic("Locale", R"([{"id":0,"key":""},{"id":1,"key":"A","en":"x"}])");
    EXPECT_EQ(DataBase::GetCount<RemoteConfig>(), 0);
    EXPECT_EQ(DataBase::GetCount<Statics::Locale>(), 0);
    parser.ParseStatic("RemoteConfig", kConfig);
    EXPECT_EQ(DataBase::GetCount<RemoteConfig>(), 3);
}

TEST_F(DataBaseTest, TablesAGameAddsAreParsedAndNoNameChangesItsType) {
    DataTesting::LogCapture log;
    // Adding the same name and type twice succeeds, but a name cannot be bound to a second type.
    // Both refusals log an error, hence the count of 2.
    ASSERT_TRUE(Statics::Tables::Add<Counted>("Level"));
    EXPECT_TRUE(Statics::Tables::Add<Counted>("Level")) << "the same pair again";
    EXPECT_FALSE(Statics::Tables::Add<Statics::Locale>("Level"));
    EXPECT_FALSE(Statics::Tables::Add<Counted>("RemoteConfig")) << "the framework's table keeps its type";
    EXPECT_EQ(log.Count(Engine::LogType::Error), 2);

    Statics::Parser parser;
    parser.ParseStatic("Level", R"([{"id":0,"key":""},{"id":1,"key":"L1","name":"one"}])");
    parser.ParseStatic("level", R"([{"id":0,"key":""},{"id":2,"key":"L2","name":"two"}])");
    parser.ParseStatic("RemoteConfig", kConfig);
    EXPECT_THAT(DataBase::GetKeys<Counted>(), ElementsAre("L1"));
    EXPECT_EQ(DataBase::GetCount<Statics::Locale>(), 0);
    EXPECT_EQ(DataBase::GetCount<RemoteConfig>(), 3);
    EXPECT_THAT(Statics::Tables::Names(), ElementsAre("RemoteConfig", "Level"));
    Statics::Tables::Remove("Level");
    EXPECT_FALSE(Statics::Tables::Contains("Level"));
}

TEST_F(DataBaseTest, PackagedRemoteConfigTableLoads) {
    Engine::Paths::SetAssetsPath(KESTRUNE_SOURCE_DIR "/assets");
    // The versions file maps a table name to a number, and the two are joined into the resource
    // name: RemoteConfig with 1 gives RemoteConfig_1. A new number needs a table file renamed to
    // match.
    auto versions = Engine::Resources::LoadText("text/statics/versions");
    ASSERT_TRUE(versions);
    auto members = Util::JsonNode::Parse(*versions).Members();
    ASSERT_GE(members.size(), 1u) << "the framework's table, then the game's";
    EXPECT_EQ(members[0].first, "RemoteConfig");
    EXPECT_EQ(members[0].second.AsInt(), 1);
    auto table = Engine::Resources::LoadText("text/statics/RemoteConfig_1");
    ASSERT_TRUE(table);
    Statics::Parser().ParseStatic("RemoteConfig", *table);
    EXPECT_THAT(DataBase::GetIds<RemoteConfig>(), ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(DataBase::Get<RemoteConfig>(RemoteConfig::INTERSTIAL_START_LEVEL)->value, "4");
    EXPECT_EQ(DataBase::Get<RemoteConfig>(RemoteConfig::INTERSTIAL_INTERVAL)->value, "60");
    EXPECT_EQ(DataBase::Get<RemoteConfig>(RemoteConfig::INTERSTIAL_N_SEC_N_SHOW)->value, "300;1");
    EXPECT_EQ(DataBase::Get<RemoteConfig>(RemoteConfig::RANDOM_UNLOCK_COST)->value, "100");
}

TEST_F(DataBaseTest, ParserIsCreatedByItsRegisteredName) {
    Statics::RegisterTypes();
    auto parser = Engine::TypeRegistry::Create<Statics::IParser>("Kestrune.Statics.Parser");
    ASSERT_NE(parser, nullptr);
    parser->ParseStatic("RemoteConfig", kConfig);
    EXPECT_EQ(DataBase::GetCount<RemoteConfig>(), 3);
}

TEST_F(DataBaseTest, LocaleGivesTheEnglishTextWithLineBreaksOrTheKey) {
    DataTesting::LogCapture log;
    DataBase::Parse<Statics::Locale>(R"([{"id":0,"key":"","en":"","ko":""},
        {"id":1,"key":"HELLO","en":"Hello\\nworld\\\\n","ko":"annyeong"}])");
    // JSON decoding halves the backslashes, which leaves a backslash and an n as two characters in
    // the stored text. Locale turns that pair into a line break. At the end two backslashes and an
    // n remain, so one backslash survives before the break.
    EXPECT_EQ(Statics::ExtensionMethod::Locale("HELLO"), "Hello\nworld\\\n");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(Statics::ExtensionMethod::Locale("hello"), "hello");
    // A missing key comes back as it was passed and is noted as a plain log line, not as an error.
    EXPECT_EQ(log.Count("<color=#FF0000>Not Found : hello</color>", Engine::LogType::Log), 1);
}

} // namespace
