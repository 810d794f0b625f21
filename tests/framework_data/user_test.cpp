#include "DataTestSupport.h"

#include "framework/core/User.h"
#include "framework/util/ExtensionMethod.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace {

using namespace Kestrune;
using Core::User;
using DataTesting::ReadAll;
using DataTesting::WriteAll;
using Json = nlohmann::ordered_json;
namespace EM = Kestrune::Util::ExtensionMethod;

constexpr const char* kFileName = "VQBzAGUAcgBEAGEAdABhAA==";
const Engine::DateTime kStart = Engine::DateTime::FromParts(2021, 3, 7, 16, 5, 9);

std::string Repeat(const std::string& item, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + item;
    return out;
}

// The exact text a new record made at `stamp` decodes to.
std::string NewRecordJson(const std::string& stamp) {
    return R"({"color":-1,"skin":-1,"item":-1,"coin":0,"key":0,"stage":1,"nick_name":"","country":"US","createTime":")" + stamp +
           R"(","updateTime":")" + stamp + R"(","skin_piece_cnt":[)" + Repeat("0", 101) + R"(],"skin_unlock":[)" +
           Repeat("false", 101) + R"(],"skin_find":[)" + Repeat("false", 101) + R"(],"is_country_unlocked":false,"is_reward_shown":false})";
}

class UserTest : public ::testing::Test {
protected:
    void SetUp() override { UseFolder(dir.path()); }
    void TearDown() override {
        User::SetFileOpsForTests(nullptr);
        User::ResetForTests();
    }
    void UseFolder(const std::string& folder) {
        std::filesystem::create_directories(folder);
        Engine::Paths::SetPersistentDataPath(folder);
        User::ResetForTests();
    }
    std::string ProfilePath() const { return Engine::Paths::PersistentDataPath() + "/" + kFileName; }
    std::string StoredJson() const { return EM::DecodeFromBase64(ReadAll(ProfilePath())); }
    Json Stored() const { return Json::parse(StoredJson()); }
    // A restart of the process, then the first Init.
    void Restart() {
        User::ResetForTests();
        User::Init();
    }

    DataTesting::TempDir dir;
    DataTesting::FixedNow clock{kStart};
};

TEST_F(UserTest, FirstStartWritesANewRecordUnderTheEncodedName) {
    EXPECT_EQ(User::FilePath(), dir / kFileName);
    EXPECT_FALSE(User::IsInitialize());
    User::Init();
    EXPECT_TRUE(User::IsInitialize());
    const std::string file = ReadAll(ProfilePath());
    EXPECT_EQ(file.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="), std::string::npos);
    EXPECT_EQ(StoredJson(), NewRecordJson("3/7/2021 4:05:09 PM"));
    EXPECT_EQ(User::Stage(), 1);
    EXPECT_EQ(User::Country(), "US");
}

TEST_F(UserTest, OurFileDecodesWithPythonToTheExactCompactObject) {
    if (std::system("python3 -c 'pass' > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    User::Init();
    const std::string script = dir / "decode.py";
    const std::string out = dir / "decoded.txt";
    {
        std::ofstream s(script);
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
    WriteAll(ProfilePath(), fixture);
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
    EXPECT_EQ(User::GetSkinCnt(3), 0);
    EXPECT_TRUE(User::IsSkinUnlocked(0));
    EXPECT_FALSE(User::IsSkinUnlocked(2));
    EXPECT_TRUE(User::IsSkinFound(2));
    EXPECT_FALSE(User::IsSkinFound(4));
    EXPECT_EQ(ReadAll(ProfilePath()), fixture); // loading does not rewrite it
    User::IncreaseSkinCnt(1, 1);
    User::Save();
    Json saved = Stored();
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
    WriteAll(ProfilePath(), EM::EncodeToBase64(R"({"stage":3})"));
    User::Init();
    EXPECT_EQ(User::Stage(), 9);
}

TEST_F(UserTest, SaveWritesOnlyWhatChangedAndOnlyOnce) {
    User::Init();
    const std::string initial = ReadAll(ProfilePath());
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
    User::SetColor(3);
    User::SetSkin(4);
    User::SetItem(5);
    User::SetCoin(60);
    User::SetKey(7);
    User::SetStage(8);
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
    User::SetCoin(-5);
    EXPECT_EQ(User::Coin(), 0);
    EXPECT_EQ(refreshes, 1);
    User::SetCoin(12);
    EXPECT_EQ(User::Coin(), 12);
    EXPECT_EQ(refreshes, 2);
    User::SetKey(-5);
    EXPECT_EQ(User::Key(), 0);
    EXPECT_EQ(refreshes, 2);
}

TEST_F(UserTest, SkinArraysGrowOnlyWhenChangedAndEachOnItsOwn) {
    User::Init();
    EXPECT_EQ(User::GetSkinCnt(100), 0);
    EXPECT_FALSE(User::IsSkinFound(500));
    User::IncreaseSkinCnt(150, 3);
    EXPECT_EQ(User::GetSkinCnt(150), 3);
    EXPECT_EQ(User::GetSkinCnt(149), 0);
    User::IncreaseSkinCnt(150, -5); // no clamping at zero
    EXPECT_EQ(User::GetSkinCnt(150), -2);
    User::SetSkinUnlocked(120);
    User::SetSkinFound(3);
    EXPECT_TRUE(User::IsSkinFound(3));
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
    User::IncreaseSkinCnt(1 << 30, 1);
    EXPECT_EQ(log.Count(Engine::LogType::Error), 2);
    EXPECT_EQ(User::GetSkinCnt(-1), 0);
}

TEST_F(UserTest, UseBeforeInitIsRefusedWithAnErrorLine) {
    DataTesting::LogCapture log;
    EXPECT_EQ(User::Stage(), 0);
    User::SetStage(4);
    User::Save();
    EXPECT_FALSE(Engine::FileExists(ProfilePath()));
    EXPECT_TRUE(log.Has("[User.SetStage]", Engine::LogType::Error));
    User::Init();
    EXPECT_EQ(User::Stage(), 1);
}

TEST_F(UserTest, LastAdTimeIsStampedOnFirstUseUnlessAlreadySet) {
    EXPECT_EQ(User::LastAdTime, Engine::DateTime::MinValue());
    clock.Advance(30);
    EXPECT_FALSE(User::IsInitialize());
    EXPECT_EQ(User::LastAdTime, kStart.AddSeconds(30));
    clock.Advance(30);
    User::Init(); // only the first use stamps it
    EXPECT_EQ(User::LastAdTime, kStart.AddSeconds(30));

    User::ResetForTests();
    User::LastAdTime = kStart.AddSeconds(-500); // assigned by the ad manager first
    User::Init();
    EXPECT_EQ(User::LastAdTime, kStart.AddSeconds(-500));
}

TEST_F(UserTest, MissingOrMistypedMembersTakeNewRecordValues) {
    DataTesting::LogCapture log;
    WriteAll(ProfilePath(), EM::EncodeToBase64(R"({"stage":7,"coin":"12","skin_find":[true],"key":1.5,"extra":1})"));
    User::Init();
    EXPECT_EQ(User::Stage(), 7);
    EXPECT_EQ(User::Coin(), 0);
    EXPECT_EQ(User::Key(), 0);
    EXPECT_TRUE(User::IsSkinFound(0));
    EXPECT_FALSE(User::IsSkinFound(1));
    EXPECT_EQ(User::Country(), "US");
    EXPECT_TRUE(log.Has("coin, key", Engine::LogType::Warning));
    User::SetStage(8);
    User::Save();
    Json saved = Stored();
    EXPECT_EQ(saved.size(), 15u);
    EXPECT_EQ(saved["skin_piece_cnt"].size(), 101u);
    EXPECT_EQ(saved["skin_find"].size(), 1u);
    EXPECT_EQ(saved["createTime"], "3/7/2021 4:05:09 PM");
}

// Refuses every write, as a full or read-only disk does.
class RefusingOps : public Engine::FileOps {
public:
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
    EXPECT_EQ(Stored()["stage"], 1);
    EXPECT_TRUE(log.Has("[User.SaveToLocal]", Engine::LogType::Error));
    User::Save(); // still pending: tries again
    EXPECT_EQ(refusing.refused, 2);
    User::SetFileOpsForTests(nullptr);
    User::Save();
    EXPECT_EQ(Stored()["stage"], 5);
}

TEST_F(UserTest, AFirstStartThatCannotWriteSavesLater) {
    DataTesting::LogCapture log;
    RefusingOps refusing;
    User::SetFileOpsForTests(&refusing);
    User::Init();
    EXPECT_TRUE(User::IsInitialize());
    EXPECT_FALSE(Engine::FileExists(ProfilePath()));
    User::SetFileOpsForTests(nullptr);
    User::Save();
    EXPECT_EQ(StoredJson(), NewRecordJson("3/7/2021 4:05:09 PM"));
}

TEST_F(UserTest, ADamagedFileIsKeptAsideAndTheBackupLoads) {
    const std::pair<const char*, std::string> damaged[] = {
        {"not Base64", "this is !!! not base64"},
        {"odd byte count", "Zm9v"},
        {"unpaired surrogate", "ANg="},
        {"a JSON array", EM::EncodeToBase64("[1,2]")},
        {"cut-off JSON", EM::EncodeToBase64(R"({"stage":)")},
        {"empty file", ""},
    };
    int n = 0;
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        UseFolder(dir / ("case" + std::to_string(n++)));
        User::Init();
        User::SetStage(3);
        User::Save();
        User::SetStage(4);
        User::Save();
        WriteAll(ProfilePath(), bytes);

        DataTesting::LogCapture log;
        Restart();
        EXPECT_EQ(User::Stage(), 3); // the backup: the file before the last save
        EXPECT_EQ(ReadAll(ProfilePath() + ".corrupt"), bytes);
        EXPECT_EQ(Stored()["stage"], 3);
        EXPECT_TRUE(log.Has("[User.LoadFromLocal]", Engine::LogType::Error));
    }
}

TEST_F(UserTest, WithoutAUsableBackupANewRecordIsMadeAndNothingIsOverwritten) {
    User::Init();
    User::SetStage(6);
    User::Save();
    WriteAll(ProfilePath(), "garbage one");
    WriteAll(ProfilePath() + ".bak", "garbage bak");
    {
        DataTesting::LogCapture log;
        Restart();
    }
    EXPECT_EQ(User::Stage(), 1);
    EXPECT_EQ(StoredJson(), NewRecordJson("3/7/2021 4:05:09 PM"));
    EXPECT_EQ(ReadAll(ProfilePath() + ".corrupt"), "garbage one");
    // A second damaged file does not replace the first one kept aside.
    WriteAll(ProfilePath(), "garbage two");
    {
        DataTesting::LogCapture log;
        Restart();
    }
    EXPECT_EQ(ReadAll(ProfilePath() + ".corrupt"), "garbage one");
    EXPECT_EQ(ReadAll(ProfilePath() + ".corrupt.2"), "garbage two");
}

TEST_F(UserTest, AMissingFileWithABackupIsRestoredFromIt) {
    // The window between keeping a damaged file aside and writing its replacement.
    User::Init();
    User::SetStage(6);
    User::Save();
    User::SetStage(7);
    User::Save();
    std::filesystem::remove(ProfilePath());
    DataTesting::LogCapture log;
    Restart();
    EXPECT_EQ(User::Stage(), 6);
    EXPECT_EQ(Stored()["stage"], 6);
}

} // namespace
