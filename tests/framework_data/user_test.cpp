/*
 * Checks how the profile behaves through the static User interface: first start, load, change,
 * save, restart, and recovery when the stored file is missing, damaged or no plain file. The
 * fixture gives each test an empty folder and a clock that stands still until moved, so whole
 * stored texts can be compared, timestamps included. User keeps its state between calls, so a test
 * plays a new process by resetting it and calling Init again. Results are checked on both sides:
 * through the getters, and by decoding and parsing the file on disk. Write failures come from a
 * file layer handed to User, which has to be detached before that layer goes out of scope.
 */
#include "DataTestSupport.h"

#include "framework/core/User.h"
#include "framework/util/ExtensionMethod.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using namespace Kestrune;
using Core::User;
using DataTesting::ReadAll;
using DataTesting::WriteBytes;
using Json = nlohmann::ordered_json;
namespace EM = Kestrune::Util::ExtensionMethod;

// Spelled out here instead of being taken from User, so a change to the name User builds fails the
// tests rather than being followed by them.
constexpr const char* kFileName = "VQBzAGUAcgBEAGEAdABhAA==";
// Shows up in the stored text as 3/7/2021 4:05:09 PM: month first, 12-hour clock, hour not padded,
// minutes and seconds padded.
const Engine::DateTime kStart = Engine::DateTime::FromParts(2021, 3, 7, 16, 5, 9);

// Joins n copies with commas and puts none before the first, so Repeat("0", 3) gives 0,0,0 and n =
// 0 gives an empty text.
std::string Repeat(const std::string& item, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + item;
    return out;
}

// The exact text a new record made at `stamp` decodes to.
std::string NewRecordJson(const std::string& stamp) {
    // The comparison is by text, so member order and the lack of spaces count too. The three
    // arrays hold 101 entries each, indices 0 to 100, and a new record has no "game" member.
    return R"({"color":-1,"skin":-1,"item":-1,"coin":0,"key":0,"stage":1,"nick_name":"","country":"US","createTime":")" +
           stamp + R"(","updateTime":")" + stamp + R"(","skin_piece_cnt":[)" + Repeat("0", 101) +
           R"(],"skin_unlock":[)" + Repeat("false", 101) + R"(],"skin_find":[)" + Repeat("false", 101) +
           R"(],"is_country_unlocked":false,"is_reward_shown":false})";
}

class UserTest : public ::testing::Test {
protected:
    void SetUp() override { UseFolder(dir.path()); }
    // User outlives the fixture, so a layer or record left in place would reach the next test in
    // the same process.
    void TearDown() override {
        User::SetFileOpsForTests(nullptr);
        User::ResetForTests();
    }
    // Also called in the middle of a test to start a case afresh. The reset makes the next Init
    // load from the new folder instead of keeping the record of the previous one.
    void UseFolder(const std::string& folder) {
        std::filesystem::create_directories(folder);
        Engine::Paths::SetPersistentDataPath(folder);
        User::ResetForTests();
    }
    // Built anew on each call, so it follows a later UseFolder.
    std::string ProfilePath() const { return Engine::Paths::PersistentDataPath() + "/" + kFileName; }
    // Reads the disk, not User's memory, so it shows what was really saved.
    std::string StoredJson() const { return EM::DecodeFromBase64(ReadAll(ProfilePath())); }
    // Parsing throws on text that is not JSON, which fails the calling test.
    Json Stored() const { return Json::parse(StoredJson()); }
    // A restart of the process, then the first Init.
    void Restart() {
        User::ResetForTests();
        User::Init();
    }

    DataTesting::TempDir dir;
    // Time moves only through Advance, which makes each expected updateTime a fixed text.
    DataTesting::FixedNow clock{kStart};
};

TEST_F(UserTest, FirstStartWritesANewRecordUnderTheEncodedName) {
    EXPECT_EQ(User::FilePath(), dir / kFileName);
    EXPECT_FALSE(User::IsInitialize());
    User::Init();
    EXPECT_TRUE(User::IsInitialize());
    const std::string file = ReadAll(ProfilePath());
    // The search finds nothing when the file holds Base64 characters alone; even a line break at
    // the end would fail here.
    EXPECT_EQ(file.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    // Init alone has written the file, with no Save, and both timestamps carry the same moment.
    EXPECT_EQ(StoredJson(), NewRecordJson("3/7/2021 4:05:09 PM"));
    EXPECT_EQ(User::Stage(), 1);
    EXPECT_EQ(User::Country(), "US");
}

// A second, independent decoder guards against an encoder and decoder of our own that share the
// same mistake.
TEST_F(UserTest, OurFileDecodesWithPythonToTheExactCompactObject) {
    if (std::system("python3 -c 'pass' > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    User::Init();
    const std::string script = dir / "decode.py";
    const std::string out = dir / "decoded.txt";
    {
        std::ofstream s(script);
        // Writes three lines: the decoded text, the member names in stored order, and whether
        // re-serialising without spaces gives the same text. The pairs hook keeps the names as a
        // list in file order, and validate=True rejects characters outside the Base64 alphabet
        // instead of skipping them.
        s << "import base64, json, sys\n"
             "raw = open(sys.argv[1], 'rb').read()\n"
             "text = base64.b64decode(raw, validate=True).decode('utf-16-le')\n"
             "keys = [k for k, _ in json.loads(text, object_pairs_hook=list)]\n"
             "compact = json.dumps(json.loads(text), separators=(',', ':'), ensure_ascii=False) == text\n"
             "open(sys.argv[2], 'w', encoding='utf-8').write(text + '\\n' + ','.join(keys) + '\\n' + str(compact))\n";
    }
    ASSERT_EQ(std::system(("python3 '" + script + "' '" + ProfilePath() + "' '" + out + "'").c_str()), 0);
    EXPECT_EQ(ReadAll(out), NewRecordJson("3/7/2021 4:05:09 PM") +
                                "\ncolor,skin,item,coin,key,stage,nick_name,country,createTime,updateTime,"
                                "skin_piece_cnt,skin_unlock,skin_find,is_country_unlocked,is_reward_shown\nTrue");
}

TEST_F(UserTest, AProfileWrittenByAnOutsideEncoderLoadsAsItIs) {
    const std::string fixture = ReadAll(KESTRUNE_TEST_FIXTURES "/profile/VQBzAGUAcgBEAGEAdABhAA==");
    WriteBytes(ProfilePath(), fixture);
    User::Init();
    EXPECT_EQ(User::Color(), 2);
    EXPECT_EQ(User::Skin(), 5);
    EXPECT_EQ(User::Item(), -1);
    EXPECT_EQ(User::Coin(), 1234);
    EXPECT_EQ(User::Key(), 3);
    EXPECT_EQ(User::Stage(), 7);
    EXPECT_EQ(User::NickName(), "Zoë 漢🎈");
    EXPECT_EQ(User::Country(), "KR");
    EXPECT_TRUE(User::IsCountryUnlocked());
    EXPECT_TRUE(User::IsRewardShown());
    // The stored arrays keep their lengths; reads beyond them are 0 / false.
    EXPECT_EQ(User::GetSkinCnt(1), 4);
    // The stored array has three entries, so index 3 is the first one past its end.
    EXPECT_EQ(User::GetSkinCnt(3), 0);
    EXPECT_TRUE(User::IsSkinUnlocked(0));
    EXPECT_FALSE(User::IsSkinUnlocked(2));
    EXPECT_TRUE(User::IsSkinFound(2));
    EXPECT_FALSE(User::IsSkinFound(4));
    EXPECT_EQ(ReadAll(ProfilePath()), fixture); // loading does not rewrite it
    User::IncreaseSkinCnt(1, 1);
    User::Save();
    Json saved = Stored();
    // Only the count at index 1 changed, from 4 to 5. The array keeps its three entries and is not
    // filled up to the 101 of a new record.
    EXPECT_EQ(saved["skin_piece_cnt"], Json::parse("[0,5,2]"));
    EXPECT_EQ(saved["skin_unlock"].size(), 2u);
    EXPECT_EQ(saved["createTime"], "3/7/2021 4:05:09 PM");
    EXPECT_EQ(saved["updateTime"], "3/7/2021 4:05:09 PM");
    EXPECT_EQ(saved["nick_name"], "Zoë 漢🎈");
}

TEST_F(UserTest, ASecondInitDoesNotReadTheFileAgain) {
    User::Init();
    User::SetStage(9);
    User::Save();
    Restart();
    ASSERT_EQ(User::Stage(), 9);
    // Changes the file behind User's back: a second read would turn stage 9 into 3.
    WriteBytes(ProfilePath(), EM::EncodeToBase64(R"({"stage":3})"));
    User::Init();
    EXPECT_EQ(User::Stage(), 9);
}

TEST_F(UserTest, SaveWritesOnlyWhatChangedAndOnlyOnce) {
    User::Init();
    const std::string initial = ReadAll(ProfilePath());
    // The clock moves a minute before each save, so an unwanted write would show in updateTime.
    // The saves at 4:06:09 and 4:08:09 find no change and leave the bytes alone; those at 4:07:09
    // and 4:09:09 write.
    clock.Advance(60);
    User::Save();
    EXPECT_EQ(ReadAll(ProfilePath()), initial);

    User::SetStage(2);
    clock.Advance(60); // 4:07:09
    User::Save();
    EXPECT_EQ(Stored()["stage"], 2);
    EXPECT_EQ(Stored()["updateTime"], "3/7/2021 4:07:09 PM");
    EXPECT_EQ(Stored()["createTime"], "3/7/2021 4:05:09 PM");
    const std::string once = ReadAll(ProfilePath());
    clock.Advance(60);
    User::Save();
    EXPECT_EQ(ReadAll(ProfilePath()), once);

    User::SetStage(2); // the same value still counts as a change
    clock.Advance(60);
    User::Save();
    EXPECT_EQ(Stored()["updateTime"], "3/7/2021 4:09:09 PM");
}

TEST_F(UserTest, PropertiesSurviveARestart) {
    User::Init();
    // The numbers all differ, so two members swapped while saving or loading would be noticed.
    User::SetColor(3);
    User::SetSkin(4);
    User::SetItem(5);
    User::SetCoin(60);
    User::SetKey(7);
    User::SetStage(8);
    // Quotes need JSON escapes and the accented letter takes more than one byte in UTF-8, so both
    // conversions are exercised on the way out and back.
    User::SetNickName("Ünïcode \"quoted\"");
    User::SetCountry("DE");
    User::SetIsCountryUnlocked(true);
    User::SetIsRewardShown(true);
    User::Save();
    Restart();
    EXPECT_EQ(User::Color(), 3);
    EXPECT_EQ(User::Skin(), 4);
    EXPECT_EQ(User::Item(), 5);
    EXPECT_EQ(User::Coin(), 60);
    EXPECT_EQ(User::Key(), 7);
    EXPECT_EQ(User::Stage(), 8);
    EXPECT_EQ(User::NickName(), "Ünïcode \"quoted\"");
    EXPECT_EQ(User::Country(), "DE");
    EXPECT_TRUE(User::IsCountryUnlocked());
    EXPECT_TRUE(User::IsRewardShown());
}

TEST_F(UserTest, CoinAndKeyAreNeverNegativeAndCoinRefreshesTheHud) {
    User::Init();
    int refreshes = 0;
    User::RefreshCoinHud = [&] { ++refreshes; };
    // The coin count is already 0 and -5 is raised to 0, yet the hook runs: it follows the call,
    // not a change of value.
    User::SetCoin(-5);
    EXPECT_EQ(User::Coin(), 0);
    EXPECT_EQ(refreshes, 1);
    User::SetCoin(12);
    EXPECT_EQ(User::Coin(), 12);
    EXPECT_EQ(refreshes, 2);
    // Keys have the same lower limit but do not touch the coin hook, so the count stays at 2.
    User::SetKey(-5);
    EXPECT_EQ(User::Key(), 0);
    EXPECT_EQ(refreshes, 2);
}

TEST_F(UserTest, SkinArraysGrowOnlyWhenChangedAndEachOnItsOwn) {
    User::Init();
    // Index 100 is the last entry of a new record and 500 is past the end. Neither read may grow
    // an array, which the size check on skin_find confirms further down.
    EXPECT_EQ(User::GetSkinCnt(100), 0);
    EXPECT_FALSE(User::IsSkinFound(500));
    // Growing goes just as far as the index needs: 150 makes 151 entries, with zeros filling 101
    // to 149.
    User::IncreaseSkinCnt(150, 3);
    EXPECT_EQ(User::GetSkinCnt(150), 3);
    EXPECT_EQ(User::GetSkinCnt(149), 0);
    User::IncreaseSkinCnt(150, -5); // no clamping at zero
    EXPECT_EQ(User::GetSkinCnt(150), -2);
    // Grows the unlock flags to 121 entries, while index 3 below is in range and leaves the found
    // flags at 101.
    User::SetSkinUnlocked(120);
    User::SetSkinFound(3);
    EXPECT_TRUE(User::IsSkinFound(3));
    // Sets the entries that exist at this point, all 121, without changing the length.
    User::SetSkinUnlockedAll();
    User::Save();
    Json saved = Stored();
    ASSERT_EQ(saved["skin_piece_cnt"].size(), 151u);
    for (int i = 101; i < 150; ++i) EXPECT_EQ(saved["skin_piece_cnt"][i], 0);
    EXPECT_EQ(saved["skin_piece_cnt"][150], -2);
    ASSERT_EQ(saved["skin_unlock"].size(), 121u);
    for (const auto& flag : saved["skin_unlock"]) EXPECT_EQ(flag, true);
    EXPECT_EQ(saved["skin_find"].size(), 101u);

    DataTesting::LogCapture log;
    User::SetSkinFound(-1);
    // An index this large would need over a billion entries, about 4 GiB of ints, so it is refused
    // with an error line just like the negative one.
    User::IncreaseSkinCnt(1 << 30, 1);
    EXPECT_EQ(log.Count(Engine::LogType::Error), 2);
    EXPECT_EQ(User::GetSkinCnt(-1), 0);
}

TEST_F(UserTest, UseBeforeInitIsRefusedWithAnErrorLine) {
    DataTesting::LogCapture log;
    // Before Init the getter gives 0, not the 1 of a new record, which tells the two states apart.
    EXPECT_EQ(User::Stage(), 0);
    User::SetStage(4);
    User::Save();
    EXPECT_FALSE(Engine::FileExists(ProfilePath()));
    EXPECT_TRUE(log.Mentions("[User.SetStage]", Engine::LogType::Error));
    User::Init();
    // Stage 1 shows that the refused SetStage(4) was not remembered and applied later.
    EXPECT_EQ(User::Stage(), 1);
}

TEST_F(UserTest, LastAdTimeIsStampedOnFirstUseUnlessAlreadySet) {
    // Reading the field itself does not count as use; MinValue stands for "not set yet".
    EXPECT_EQ(User::LastAdTime, Engine::DateTime::MinValue());
    clock.Advance(30);
    // Even this query counts as the first use, so it stamps the time, 30 seconds after the start.
    EXPECT_FALSE(User::IsInitialize());
    EXPECT_EQ(User::LastAdTime, kStart.AddSeconds(30));
    clock.Advance(30);
    User::Init(); // only the first use stamps it
    EXPECT_EQ(User::LastAdTime, kStart.AddSeconds(30));

    User::ResetForTests();
    // The value is no longer MinValue when Init runs, so the stamp leaves it alone.
    User::LastAdTime = kStart.AddSeconds(-500); // assigned by the ad manager first
    User::Init();
    EXPECT_EQ(User::LastAdTime, kStart.AddSeconds(-500));
}

TEST_F(UserTest, MissingOrMistypedMembersTakeNewRecordValues) {
    DataTesting::LogCapture log;
    // A number in quotes and a fraction both fail to fit an int member, so coin and key fall back
    // to 0. The unknown member is passed over, and the short array is kept at its one entry.
    WriteBytes(ProfilePath(), EM::EncodeToBase64(R"({"stage":7,"coin":"12","skin_find":[true],"key":1.5,"extra":1})"));
    User::Init();
    EXPECT_EQ(User::Stage(), 7);
    EXPECT_EQ(User::Coin(), 0);
    EXPECT_EQ(User::Key(), 0);
    EXPECT_TRUE(User::IsSkinFound(0));
    EXPECT_FALSE(User::IsSkinFound(1));
    EXPECT_EQ(User::Country(), "US");
    EXPECT_TRUE(log.Mentions("coin, key", Engine::LogType::Warning));
    User::SetStage(8);
    User::Save();
    Json saved = Stored();
    // The next save writes the full set of 15 members: the missing ones are filled in and "extra"
    // is dropped.
    EXPECT_EQ(saved.size(), 15u);
    EXPECT_EQ(saved["skin_piece_cnt"].size(), 101u);
    EXPECT_EQ(saved["skin_find"].size(), 1u);
    // The file had no createTime, so the record took the time of loading, which is still the start
    // time.
    EXPECT_EQ(saved["createTime"], "3/7/2021 4:05:09 PM");
}

TEST_F(UserTest, TheGamesOwnSectionIsStoredWithTheRecordAndOnlyWhenItHoldsSomething) {
    User::Init();
    User::SetStage(2);
    User::Save();
    EXPECT_FALSE(Stored().contains("game")) << "a game that keeps nothing of its own leaves the file as it was";
    EXPECT_TRUE(User::GameValue("best").is_null());
    EXPECT_TRUE(User::SetGameValue("best", 120));
    // The braces build a JSON array of two numbers here, as the stored text below shows.
    EXPECT_TRUE(User::SetGameValue("levels", {1, 2}));
    User::Save();
    EXPECT_EQ(Stored()["game"], Json::parse(R"({"best":120,"levels":[1,2]})"));
    Restart();
    EXPECT_EQ(User::GameValue("best"), 120);
    EXPECT_EQ(User::GameValue("levels"), nlohmann::json({1, 2}));
    EXPECT_EQ(User::Stage(), 2);

    // A value the profile could not be read back with is refused; the rest stays.
    DataTesting::LogCapture log;
    // Half the cap in ASCII characters doubles to the full cap as UTF-16, and Base64 adds another
    // third, so the file would reach about 4/3 of the cap.
    EXPECT_FALSE(User::SetGameValue("blob", std::string(Engine::FileCaps::Profile / 2, 'x')));
    EXPECT_TRUE(log.Mentions("[User.SetGameValue] \"blob\"", Engine::LogType::Error));
    EXPECT_TRUE(User::GameValue("blob").is_null());
    // Storing null clears the name: after a restart it reads like one that was never set, and
    // "best" is untouched.
    EXPECT_TRUE(User::SetGameValue("levels", nullptr));
    User::Save();
    Restart();
    EXPECT_TRUE(User::GameValue("levels").is_null());
    EXPECT_EQ(User::GameValue("best"), 120);
}

TEST_F(UserTest, AGameSectionThatIsNoObjectIsNamedAndTheRestLoads) {
    DataTesting::LogCapture log;
    WriteBytes(ProfilePath(), EM::EncodeToBase64(R"({"stage":7,"game":[1]})"));
    User::Init();
    EXPECT_EQ(User::Stage(), 7);
    // The array is not taken over as a section, so its first element cannot be reached by index
    // either.
    EXPECT_TRUE(User::GameValue("0").is_null());
    EXPECT_TRUE(log.Mentions(": game", Engine::LogType::Warning));
}

TEST_F(UserTest, StoredMembersAreReadByTheirLastValueAndOnlyWhenTheirTypeFits) {
    struct Case {
        const char* json;
        const char* mismatched; // the members the warning names, "" for no warning
        std::function<void(const User::UserData&)> check;
    };
    // The last of several equal names decides even when its type is wrong: coin 5 followed by "x"
    // gives the default 0, not 5. Names in the warning follow the order of the record, not of the
    // text.
    const Case cases[] = {
        {R"({"stage":3,"stage":9})", "", [](auto& d) { EXPECT_EQ(d.stage, 9); }},
        {R"({"coin":5,"coin":"x"})", "coin", [](auto& d) { EXPECT_EQ(d.coin, 0); }},
        {R"({"x":{"stage":99,"a":[1,{"coin":2}]},"stage":4,"y":[[1],{}]})", "",
         [](auto& d) {
             // The stage 99 and coin 2 sit inside an unknown member and must not be mistaken for
             // the record's own.
             EXPECT_EQ(d.stage, 4);
             EXPECT_EQ(d.coin, 0);
         }},
        {R"({"coin":2147483647,"key":2147483648,"stage":-2147483648,"color":-2147483649,"skin":1e2})",
         "color, skin, key",
         [](auto& d) {
             // The limits of a 32-bit int fit and one step beyond does not. 1e2 is refused as
             // well: its value is whole, but JSON libraries read an exponent as a floating-point
             // number.
             EXPECT_EQ(d.coin, 2147483647);
             EXPECT_EQ(d.key, 0);
             // Written as a subtraction because 2147483648 does not fit an int, so the minus sign
             // would apply to a wider type.
             EXPECT_EQ(d.stage, -2147483647 - 1);
             EXPECT_EQ(d.color, -1);
             EXPECT_EQ(d.skin, -1);
         }},
        {R"({"skin_piece_cnt":[1,2.5],"skin_unlock":[true,1],"skin_find":[true,[false]]})",
         "skin_piece_cnt, skin_unlock, skin_find",
         [](auto& d) {
             // One unfit element rejects the whole array: [1,2.5] gives 101 zeros, not a leading
             // 1.
             EXPECT_EQ(d.skin_piece_cnt, std::vector<int>(101, 0));
             EXPECT_EQ(d.skin_unlock.size(), 101u);
             EXPECT_EQ(d.skin_find.size(), 101u);
         }},
        {R"({"skin_piece_cnt":[-3,0,7],"skin_unlock":[],"skin_find":[false,true]})", "",
         [](auto& d) {
             // A stored array that fits is taken at its own length, even when it is empty.
             EXPECT_EQ(d.skin_piece_cnt, (std::vector<int>{-3, 0, 7}));
             EXPECT_TRUE(d.skin_unlock.empty());
             EXPECT_EQ(d.skin_find, (std::vector<bool>{false, true}));
         }},
        {R"({"skin_find":{"0":true},"stage":[1],"nick_name":null,"country":"K\"R\\\u00e9\ud83c\udf88"})",
         "stage, nick_name, skin_find", [](auto& d) { EXPECT_EQ(d.country, "K\"R\\é🎈"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        DataTesting::LogCapture log;
        auto record = User::UserData::FromFileText(EM::EncodeToBase64(c.json));
        ASSERT_TRUE(record);
        c.check(*record);
        // All misfits of one record share a single warning line.
        EXPECT_EQ(log.Count(Engine::LogType::Warning), *c.mismatched ? 1 : 0);
        if (*c.mismatched) {
            EXPECT_TRUE(log.Mentions(std::string(": ") + c.mismatched, Engine::LogType::Warning));
        }
    }
    // Besides other JSON types and cut-off text, anything after the closing brace is refused, even
    // a second complete object.
    for (const char* notAnObject : {"[1]", "5", R"("s")", R"({"stage":1} x)", R"({"stage":)", "", "{\"stage\":1}{}"}) {
        SCOPED_TRACE(notAnObject);
        std::string why;
        EXPECT_FALSE(User::UserData::FromFileText(EM::EncodeToBase64(notAnObject), &why));
        EXPECT_EQ(why, "not a JSON object");
    }
}

TEST_F(UserTest, TheRecordIsWrittenAsTheCompactTextOfItsJsonDocument) {
    // Loading keeps a negative coin as stored; the limit at 0 belongs to the setter.
    auto record = User::UserData::FromFileText(EM::EncodeToBase64(R"({"coin":-5,"skin_find":[true]})"));
    ASSERT_TRUE(record);
    const std::string names[] = {
        "quote\" back\\ ctl\x01\x1f\x7f tab\t nl\n/",
        "",
        "bad \xff\xfe byte",
        "Zoë 漢🎈",
        // the ends of each UTF-8 length and of the plane that UTF-16 holds without a pair
        "\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Set on the record directly, so the raw bytes reach the writer without passing through
        // the User setter.
        record->nick_name = name;
        ASSERT_TRUE(record->SaveToLocal());
        const std::string text = record->ToJson();
        // The file is the general encoder's text, and both decoders read it back.
        const std::string file = ReadAll(ProfilePath());
        EXPECT_EQ(file, EM::EncodeToBase64(text));
        // The second form has a line break after eight characters, as encoders that wrap their
        // output produce; decoding has to skip it.
        for (const std::string& stored : {file, file.substr(0, 8) + "\r\n" + file.substr(8)}) {
            auto reread = User::UserData::FromFileText(stored);
            ASSERT_TRUE(reread);
            EXPECT_EQ(reread->ToJson(), text);
        }
        Json parsed = Json::parse(text);
        // Holds only because Json is the ordered variant; the default type sorts members by name
        // and would give another text.
        EXPECT_EQ(parsed.dump(), text); // exactly the library's own compact form
        EXPECT_EQ(parsed.size(), 15u);
        EXPECT_EQ(parsed["coin"], -5);
        EXPECT_EQ(parsed["skin_find"], Json::parse("[true]"));
        const bool invalid = name.find('\xff') != std::string::npos;
        // Each invalid byte becomes one U+FFFD, which is EF BF BD in UTF-8, so two bad bytes give
        // two replacements.
        EXPECT_EQ(parsed["nick_name"], invalid ? std::string("bad \xEF\xBF\xBD\xEF\xBF\xBD byte") : name);
    }
}

// Refuses every write, as a full or read-only disk does.
class RefusingOps : public Engine::FileOps {
public:
    // Only creating a file is refused. A save that finds a backup to rewrite goes through
    // OpenExisting first, so this layer suits tests in which no backup exists yet.
    int Open(const std::string&) override {
        ++refused;
        errno = ENOSPC;
        return -1;
    }
    int refused = 0;
};

TEST_F(UserTest, AFailedWriteKeepsTheChangeForTheNextSave) {
    DataTesting::LogCapture log;
    User::Init();
    User::SetStage(5);
    RefusingOps refusing;
    User::SetFileOpsForTests(&refusing);
    User::Save();
    EXPECT_GT(refusing.refused, 0);
    // The file still holds the record Init wrote; the failed save did not touch it.
    EXPECT_EQ(Stored()["stage"], 1);
    EXPECT_TRUE(log.Mentions("[User.SaveToLocal]", Engine::LogType::Error));
    User::Save(); // still pending: tries again
    // One refused open for each save: the first failure neither dropped the change nor retried by
    // itself.
    EXPECT_EQ(refusing.refused, 2);
    User::SetFileOpsForTests(nullptr);
    User::Save();
    EXPECT_EQ(Stored()["stage"], 5);
}

TEST_F(UserTest, AFirstStartThatCannotWriteSavesLater) {
    DataTesting::LogCapture log;
    RefusingOps refusing;
    User::SetFileOpsForTests(&refusing);
    // Init succeeds in memory although its write fails, and the new record stays pending.
    User::Init();
    EXPECT_TRUE(User::IsInitialize());
    EXPECT_FALSE(Engine::FileExists(ProfilePath()));
    User::SetFileOpsForTests(nullptr);
    // No setter was called in between, so this write comes from the pending first record alone.
    User::Save();
    EXPECT_EQ(StoredJson(), NewRecordJson("3/7/2021 4:05:09 PM"));
}

TEST_F(UserTest, ADamagedFileIsKeptAsideAndTheBackupLoads) {
    struct Damage {
        const char* what;
        std::string bytes;
        const char* why; // as the error line gives it
    };
    // The cases follow the stages of decoding: Base64, then UTF-16, then JSON. Four Base64
    // characters without padding carry three bytes, which cannot be split into 16-bit units, hence
    // the odd count.
    const Damage damaged[] = {
        {"not Base64", "this is !!! not base64", "not valid Base64"},
        {"odd byte count", "Zm9v", "not UTF-16LE text (odd number of bytes)"},
        {"unpaired surrogate", "ANg=", "not UTF-16LE text (unpaired surrogate)"},
        {"low surrogate first", "ANx7AA==", "not UTF-16LE text (unpaired surrogate)"},
        {"high surrogate before a brace", "ANh7AA==", "not UTF-16LE text (unpaired surrogate)"},
        {"a JSON array", EM::EncodeToBase64("[1,2]"), "not a JSON object"},
        {"cut-off JSON", EM::EncodeToBase64(R"({"stage":)"), "not a JSON object"},
        {"empty file", "", "not a JSON object"},
    };
    int n = 0;
    for (const auto& [what, bytes, why] : damaged) {
        SCOPED_TRACE(what);
        // A folder for each case, because a damaged file kept by an earlier one would push the
        // next to a numbered name.
        UseFolder(dir / ("case" + std::to_string(n++)));
        User::Init();
        // Each save turns the previous file into the backup: saving 3 keeps the stage 1 record,
        // saving 4 keeps stage 3. The damage then hits the stage 4 file.
        User::SetStage(3);
        User::Save();
        User::SetStage(4);
        User::Save();
        WriteBytes(ProfilePath(), bytes);

        DataTesting::LogCapture log;
        Restart();
        EXPECT_EQ(User::Stage(), 3); // the backup: the file before the last save
        EXPECT_EQ(ReadAll(ProfilePath() + ".corrupt"), bytes);
        // Loading from the backup also puts a readable profile back in place, before any further
        // save.
        EXPECT_EQ(Stored()["stage"], 3);
        EXPECT_TRUE(log.Mentions(std::string("[User.LoadFromLocal] 프로필 파일이 손상되었습니다 (") + why + ")",
                                 Engine::LogType::Error));
    }
}

TEST_F(UserTest, WithoutAUsableBackupANewRecordIsMadeAndNothingIsOverwritten) {
    User::Init();
    User::SetStage(6);
    User::Save();
    WriteBytes(ProfilePath(), "garbage one");
    WriteBytes(ProfilePath() + ".bak", "garbage bak");
    {
        DataTesting::LogCapture log;
        Restart();
    }
    EXPECT_EQ(User::Stage(), 1);
    EXPECT_EQ(StoredJson(), NewRecordJson("3/7/2021 4:05:09 PM"));
    EXPECT_EQ(ReadAll(ProfilePath() + ".corrupt"), "garbage one");
    // The damaged backup is kept aside too: the new record's saves would write over it.
    EXPECT_EQ(ReadAll(ProfilePath() + ".bak.corrupt"), "garbage bak");
    // Two saves, so that the backup name is written again and would have taken the damaged bytes
    // with it.
    User::SetStage(2);
    User::Save();
    User::SetStage(3);
    User::Save();
    EXPECT_EQ(ReadAll(ProfilePath() + ".bak.corrupt"), "garbage bak");
    // A second damaged file does not replace the first one kept aside.
    WriteBytes(ProfilePath(), "garbage two");
    {
        DataTesting::LogCapture log;
        Restart();
    }
    EXPECT_EQ(ReadAll(ProfilePath() + ".corrupt"), "garbage one");
    // The name for a kept file is numbered once the plain one is taken, so earlier evidence
    // survives.
    EXPECT_EQ(ReadAll(ProfilePath() + ".corrupt.2"), "garbage two");
}

TEST_F(UserTest, AMissingFileWithABackupIsRestoredFromIt) {
    // The window between keeping a damaged file aside and writing its replacement.
    User::Init();
    User::SetStage(6);
    User::Save();
    User::SetStage(7);
    User::Save();
    // The backup holds stage 6, the file before the last save, so the step to 7 is lost with the
    // profile.
    std::filesystem::remove(ProfilePath());
    DataTesting::LogCapture log;
    Restart();
    EXPECT_EQ(User::Stage(), 6);
    EXPECT_EQ(Stored()["stage"], 6);
}

// Something that is not a plain file at the profile's names: never read or
// written through, never waited on; the progress goes on in plain files.
TEST_F(UserTest, AProfileOrBackupThatIsNotAPlainFileIsKeptAsideAndNothingOutsideIsWritten) {
    // A folder apart from the profile's own, so a write that follows a link can be seen there.
    DataTesting::TempDir elsewhere;
    const std::string outside = elsewhere / "precious.txt";
    struct Trap {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    // A plain open for reading on a pipe waits for a writer, and reading the device never reaches
    // an end, so a mistake here can hang the test instead of failing it.
    const std::vector<Trap> traps = {
        {"a link to a file outside", [&](const std::string& at) { std::filesystem::create_symlink(outside, at); }},
        {"a pipe", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
        {"a link to an endless device",
         [](const std::string& at) { std::filesystem::create_symlink("/dev/zero", at); }},
    };
    int n = 0;
    // The empty suffix puts the trap at the profile itself, the other one at its backup.
    for (const char* name : {"", ".bak"}) {
        for (const Trap& trap : traps) {
            SCOPED_TRACE(std::string(trap.what) + " at the profile" + name);
            UseFolder(dir / ("case" + std::to_string(n++)));
            WriteBytes(outside, "not the app's");
            User::Init();
            User::SetStage(5);
            User::Save();
            // The real file has to go first, since neither a link nor a pipe can be created over
            // an existing name.
            std::filesystem::remove(ProfilePath() + name);
            trap.make(ProfilePath() + name);

            DataTesting::LogCapture log;
            Restart();
            // With the profile replaced, the backup holds the record from Init, stage 1. With the
            // backup replaced, the profile is intact and keeps stage 5.
            EXPECT_EQ(User::Stage(), std::string(name).empty() ? 1 : 5);
            for (int stage : {7, 8}) { // two saves: the second writes over the backup in place
                User::SetStage(stage);
                User::Save();
            }
            Restart();
            EXPECT_EQ(User::Stage(), 8);
            // Different text here would mean that a save or the recovery wrote through the link.
            EXPECT_EQ(ReadAll(outside), "not the app's");
        }
    }
}

} // namespace
