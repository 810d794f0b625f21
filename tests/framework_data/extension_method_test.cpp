/*
 * Checks three groups of free functions: text tools, in-place shuffles, and searches by name
 * through a tree of scene objects. Many text tests count in UTF-16 code units although the strings
 * themselves are UTF-8. The shuffles draw on one shared random generator, so the tests seed it
 * first. The searches need a live Engine::Host, which the SceneSearch fixture holds while it
 * builds its tree.
 */
#include "DataTestSupport.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/platform/Random.h"
#include "framework/core/ExtensionMethod.h"
#include "framework/util/ExtensionMethod.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <locale>
#include <numeric>
#include <set>

namespace {

using namespace Kestrune;
namespace EM = Kestrune::Util::ExtensionMethod;
using ::testing::ElementsAre;

TEST(TextTools, ColourTagsWrapOnlyNonEmptyTexts) {
    EXPECT_EQ(EM::Color("", "#123456"), "");
    EXPECT_EQ(EM::Color("hi", "#123456"), "<color=#123456>hi</color>");
    const std::pair<std::string (*)(std::string_view), const char*> shorthands[] = {
        {EM::Red, "#ff0000"},     {EM::Green, "#00ff00"}, {EM::Blue, "#0000ff"},   {EM::Yellow, "#ffff00"},
        {EM::Magenta, "#ff00ff"}, {EM::Cyan, "#00ffff"},  {EM::Orange, "#ffa500"},
    };
    for (auto [fn, colour] : shorthands) {
        EXPECT_EQ(fn("x"), std::string("<color=") + colour + ">x</color>");
        EXPECT_EQ(fn(""), "");
    }
}

TEST(TextTools, Md5MatchesTheReferenceVectors) {
    // RFC 1321, appendix A.5, plus UTF-8 text (digest taken with python's hashlib).
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"é漢🎈", "92aa26a17a858589d41c97c228f56d42"},
    };
    for (auto [text, digest] : cases) EXPECT_EQ(EM::Md5Sum(text), digest) << text;

    // Lengths either side of where the padding needs a second block (56) and of the
    // block size (64), over "abc...zab..." (digests taken with python's hashlib).
    const std::pair<std::size_t, const char*> lengths[] = {
        {55, "0d7ae056b2f015cd7dc67494efd658f1"},  {56, "31fcfb5165169eb55898e7e4cf34d19a"},
        {63, "1b30c0670c15e7da3c2ba7bce77ebe99"},  {64, "a2eaf6295c32adc403865fd96a2f182b"},
        {65, "eba2cce0ca8df47e62414a736b3105a2"},  {119, "b05187e08da41fa3ef16bd56afaafd99"},
        {120, "62af9b597a9f55e16ab2b897387fc052"}, {128, "3e8c1ccbd71838ef3df4b72e57fb9bf6"},
    };
    // Padding takes at least nine bytes, a marker and an eight-byte length: 55 + 9 fills one block
    // of 64, while 56 needs another. 119 and 120 repeat that edge one block later.
    for (auto [n, digest] : lengths) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i) text.push_back(char('a' + i % 26));
        EXPECT_EQ(EM::Md5Sum(text), digest) << n << " bytes";
    }
}

TEST(TextTools, Base64PairOverUtf16LittleEndian) {
    // RFC 4648 section 10 vectors, as texts whose UTF-16LE bytes are the RFC's bytes:
    // "fo" is the unit 0x6F66, "foob" adds 0x626F, "foobar" adds 0x7261.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"\u6F66", "Zm8="},
        {"\u6F66\u626F", "Zm9vYg=="},
        {"\u6F66\u626F\u7261", "Zm9vYmFy"},
        {"UserData", "VQBzAGUAcgBEAGEAdABhAA=="},
        {"🎈", "PNiI3w=="}, // a surrogate pair (python's utf-16-le)
        {"Zoë 漢🎈", "WgBvAOsAIAAibzzYiN8="},
    };
    // Each pair is checked in both directions, and the Core functions must agree with the Util
    // ones. In "UserData" the U is the bytes 55 00, which with the 73 of the s gives VQBz.
    for (auto [text, base64] : cases) {
        EXPECT_EQ(EM::EncodeToBase64(text), base64) << text;
        EXPECT_EQ(EM::DecodeFromBase64(base64), text) << base64;
        EXPECT_EQ(Core::ExtensionMethod::EncodeToBase64(text), base64);
        EXPECT_EQ(Core::ExtensionMethod::DecodeFromBase64(base64), text);
        EXPECT_EQ(EM::TryDecodeFromBase64(base64), std::optional<std::string>(text));
    }
    EXPECT_EQ(EM::TryDecodeFromBase64("VQBz\nAGUA\r\n"), std::optional<std::string>("Use")); // line breaks are skipped
}

TEST(TextTools, Base64DecodingRejectsWhatIsNotUtf16Text) {
    std::string why;
    // The odd-length RFC vectors ("f", "foo", "fooba") are not whole code units.
    for (const char* odd : {"Zg==", "Zm9v", "Zm9vYmE="}) {
        // These are well-formed Base64 of one, three and five bytes, so the refusal comes from the
        // UTF-16 step and not from the alphabet or the padding.
        EXPECT_FALSE(EM::TryDecodeFromBase64(odd, &why)) << odd;
        EXPECT_THAT(why, ::testing::HasSubstr("odd")) << odd;
    }
    // Decodes to the bytes 00 D8, the unit 0xD800, which needs a low surrogate after it.
    EXPECT_FALSE(EM::TryDecodeFromBase64("ANg=", &why)); // a lone high surrogate
    EXPECT_THAT(why, ::testing::HasSubstr("surrogate"));
    for (const char* bad : {"abc", "ab=c", "a===", "Zm8", "@@@@", "Zm8=Zm8=", "="}) {
        EXPECT_FALSE(EM::TryDecodeFromBase64(bad, &why)) << bad;
        EXPECT_EQ(why, "not valid Base64") << bad;
    }
    DataTesting::LogCapture log;
    // This form has no failure result: bad Base64 gives empty text and a logged error, so a caller
    // who must tell failure from empty text needs TryDecodeFromBase64. The lone surrogate refused
    // above is replaced here.
    EXPECT_EQ(EM::DecodeFromBase64("ab=c"), "");
    EXPECT_TRUE(log.Mentions("[ExtensionMethod.DecodeFromBase64]", Engine::LogType::Error));
    EXPECT_EQ(EM::DecodeFromBase64("ANg="), "\xEF\xBF\xBD"); // lenient: U+FFFD
}

TEST(TextTools, IntegerTexts) {
    // Blanks around the number and one leading sign are accepted. Other texts give 0, so a failed
    // read looks the same as a real zero. 2147483648 is one past the largest int and gives 0, not
    // a clamped value.
    const std::pair<const char*, int> ints[] = {
        {"12", 12},        {" -7 ", -7},
        {"+3", 3},         {"\t42\n", 42},
        {"12a", 0},        {"1.0", 0},
        {"1 2", 0},        {"", 0},
        {"-", 0},          {"2147483647", 2147483647},
        {"2147483648", 0}, {"-2147483648", std::numeric_limits<int>::min()},
        {"1,000", 0},
    };
    for (auto [text, value] : ints) EXPECT_EQ(EM::IntValue(text), value) << text;
    EXPECT_EQ(EM::LongValue("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(EM::LongValue("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(EM::LongValue("9223372036854775808"), 0);
    EXPECT_EQ(EM::LongValue(" 2147483648 "), 2147483648LL);
}

// A culture with a decimal comma and a dot between thousands.
struct DecimalComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(TextTools, FloatTextsFollowTheCurrentLocale) {
    // The thousands separator is dropped without checking the size of the groups, so "1,5" reads
    // as 15. In front of the first digit, as in ",1", it makes the text invalid.
    const std::pair<const char*, double> invariant[] = {
        {"1.5", 1.5}, {" -2.5e3 ", -2500}, {"1,234.5", 1234.5}, {".5", 0.5}, {"5.", 5},   {"+1E-2", 0.01}, {"1,5", 15},
        {".", 0},     {"e5", 0},           {"1e", 0},           {"--1", 0},  {"1.5x", 0}, {"", 0},         {"inf", 0},
        {"nan", 0},   {",1", 0},
    };
    for (auto [text, value] : invariant) {
        EXPECT_DOUBLE_EQ(EM::DoubleValue(text), value) << text;
        EXPECT_FLOAT_EQ(EM::FloatValue(text), static_cast<float>(value)) << text;
    }
    // A float ends near 3.4e38. A larger value gives 0 and not infinity, while the same text still
    // reads as a double.
    EXPECT_EQ(EM::FloatValue("1e39"), 0.f); // beyond a float
    EXPECT_DOUBLE_EQ(EM::DoubleValue("1e39"), 1e39);
    EXPECT_EQ(EM::FloatValue("1e-60"), 0.f);

    // The locale owns the new facet and deletes it with its last copy. From here the comma is the
    // decimal point: "1.234,5" loses its dot and becomes 1234.5, and "1,2,3" has two decimal
    // points and gives 0.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
    const std::pair<const char*, double> comma[] = {
        {"1,5", 1.5}, {"1.234,5", 1234.5}, {"1.5", 15}, {"-1,5e2", -150}, {"1,2,3", 0}};
    for (auto [text, value] : comma) EXPECT_DOUBLE_EQ(EM::DoubleValue(text), value) << text;
    EXPECT_FLOAT_EQ(EM::FloatValue("0,25"), 0.25f);
    // The global locale is shared by the whole process. The checks above are EXPECTs, which go on
    // after a failure, so the restore is still reached.
    std::locale::global(previous);
}

TEST(TextTools, NullOrEmpty) {
    EXPECT_TRUE(EM::IsNullOrEmpty(static_cast<const std::string*>(nullptr)));
    EXPECT_TRUE(EM::IsNullOrEmpty(""));
    EXPECT_TRUE(EM::IsNullOrEmpty("null"));
    for (const char* text : {"NULL", "Null", " ", "nul", "null "}) EXPECT_FALSE(EM::IsNullOrEmpty(text)) << text;
}

TEST(TextTools, ShortCountsUtf16CodeUnits) {
    EXPECT_EQ(EM::Short("0123456789", 10), "0123456789");
    // The limit covers the kept text alone. The three dots come on top, so a limit of 4 gives
    // seven characters.
    EXPECT_EQ(EM::Short("0123456789", 4), "0123...");
    EXPECT_EQ(EM::Short(static_cast<const std::string*>(nullptr), 4), std::nullopt);
    // The first two characters take one unit each, the balloon two and x one; in bytes that is 2 +
    // 3 + 4 + 1. A limit of 3 keeps half of the balloon's pair, which has no UTF-8 form and
    // becomes U+FFFD.
    const std::string mixed = "é漢🎈x"; // 5 code units in 10 bytes
    EXPECT_EQ(EM::Short(mixed, 5), mixed);
    EXPECT_EQ(EM::Short(mixed, 4), "é漢🎈...");
    EXPECT_EQ(EM::Short(mixed, 3), "é漢\xEF\xBF\xBD..."); // the cut splits the pair
    EXPECT_EQ(EM::Short("", -1), "");
    EXPECT_EQ(EM::Short("ab", -1), "...");
}

TEST(TextTools, Utf8EscapesEveryUnitOutsidePrintableAscii) {
    EXPECT_EQ(EM::UTF8("\t"), "\\u0009");
    EXPECT_EQ(EM::UTF8(" ~Az"), " ~Az");
    EXPECT_EQ(EM::UTF8("\x7f"), "\\u007f");
    EXPECT_EQ(EM::UTF8("é漢"), "\\u00e9\\u6f22");
    // U+1F388 less 0x10000 is 0xF388: its upper ten bits, 0x3c, give d83c and its lower ten,
    // 0x388, give df88.
    EXPECT_EQ(EM::UTF8("🎈"), "\\ud83c\\udf88");
}

TEST(TextTools, UnicodeKeepsValidTextAndReplacesBrokenBytes) {
    EXPECT_EQ(EM::Unicode("héllo 🎈"), "héllo 🎈");
    // The literal is split because a hex escape takes in all hex digits that follow it, and b is
    // one.
    EXPECT_EQ(EM::Unicode("a\xff"
                          "b"),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(TextTools, Join) {
    EXPECT_EQ(EM::Join(std::vector<std::string>{"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(EM::Join(std::vector<std::string>{"only"}, ", "), "only");
    EXPECT_EQ(EM::Join(std::vector<std::string>{}, ", "), "");
    const std::string a = "a", c = "c";
    // A null item counts as empty text and keeps the separators on both sides.
    EXPECT_EQ(EM::Join(std::vector<const std::string*>{&a, nullptr, &c}, "-"), "a--c");
    EXPECT_EQ(EM::Join(std::vector<const std::string*>{}, "-"), "");
}

TEST(Shuffles, HalfSwapPermutesAndNeverMovesTheOddLastItem) {
    std::set<std::vector<int>> seen;
    std::vector<std::set<int>> positions(6);
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        Engine::Random::InitState(seed);
        // With an odd count the last item has no partner and stays put. Four items move, which
        // allows at most 24 orders, and more than 10 of them must turn up over the 300 seeds.
        std::vector<int> five{0, 1, 2, 3, 4};
        EM::ShuffleIntList(five);
        EXPECT_EQ(five[4], 4);
        EXPECT_TRUE(std::is_permutation(five.begin(), five.end(), std::vector<int>{0, 1, 2, 3, 4}.begin()));
        seen.insert(five);

        std::vector<int> six(6);
        std::iota(six.begin(), six.end(), 0);
        EM::ShuffleIntArray(six);
        // six[p] is the item now at place p, so each set gathers the places one item has reached.
        // An item tied to one half would reach only three of the six.
        for (int p = 0; p < 6; ++p) positions[six[p]].insert(p);

        std::vector<std::string> words{"a", "b", "c", "d", "e"};
        EM::ShuffleStringList(words);
        EXPECT_EQ(words[4], "e");
    }
    EXPECT_GT(seen.size(), 10u);
    for (int item = 0; item < 6; ++item) EXPECT_EQ(positions[item].size(), 6u) << "item " << item;
}

TEST(Shuffles, SmallListsAndTheSeededGenerator) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        Engine::Random::InitState(seed);
        // Two items are exchanged whatever the seed. For three items the half is one, so items 0
        // and 1 trade places and the third stays.
        std::vector<int> two{1, 2};
        EM::ShuffleIntArray(two);
        EXPECT_THAT(two, ElementsAre(2, 1));
        std::vector<int> three{1, 2, 3};
        EM::ShuffleIntArray(three);
        EXPECT_THAT(three, ElementsAre(2, 1, 3));
        std::vector<int> threeList{1, 2, 3};
        EM::ShuffleIntList(threeList); // five exchanges of items 0 and 1
        EXPECT_THAT(threeList, ElementsAre(2, 1, 3));
        std::vector<std::string> one{"x"};
        EM::ShuffleStringList(one);
        EXPECT_THAT(one, ElementsAre("x"));
        std::vector<int> none;
        EM::ShuffleIntArray(none);
    }
    // The shared generator drives it: the same seed gives the same order.
    auto run = [](std::uint32_t seed) {
        Engine::Random::InitState(seed);
        std::vector<int> v(10);
        std::iota(v.begin(), v.end(), 0);
        EM::ShuffleIntList(v);
        return v;
    };
    EXPECT_EQ(run(77), run(77));
    EXPECT_NE(run(77), run(78));
}

class SceneSearch : public ::testing::Test {
protected:
    // Item
    //   ItemSword
    //     Shield
    //   Potion (inactive)
    //     ItemBow
    //     Item
    //   ItemSword
    //   ItemItemX
    void SetUp() override {
        root = Engine::CreateGameObject("Item");
        Engine::GameObject* sword = Engine::CreateGameObject("ItemSword", root);
        Engine::CreateGameObject("Shield", sword);
        potion = Engine::CreateGameObject("Potion", root);
        bow = Engine::CreateGameObject("ItemBow", potion);
        hidden = Engine::CreateGameObject("Item", potion);
        // Only Potion's own flag changes; ItemBow and the inner Item lie in an inactive subtree
        // without being switched off themselves.
        potion->SetActive(false);
        Engine::CreateGameObject("ItemSword", root);
        Engine::CreateGameObject("ItemItemX", root);
    }
    // Built with the fixture, before SetUp runs, so the engine is there when the objects are
    // created.
    Engine::Host host{Engine::HostConfig{}};
    Engine::GameObject* root = nullptr;
    Engine::GameObject* potion = nullptr;
    Engine::GameObject* bow = nullptr;
    Engine::GameObject* hidden = nullptr;
};

TEST_F(SceneSearch, FirstMatchInPreOrderStartsWithTheNodeItself) {
    // The root itself bears the name, so the search ends there and does not reach the Item under
    // Potion.
    EXPECT_EQ(EM::GetChildWith(root, "Item"), &root->transform);
    EXPECT_EQ(EM::ShearchChildWith(&root->transform, "ItemBow"), &bow->transform); // inactive ones too
    // Potion and ItemBow are passed over: the whole name must match, not a part of it.
    EXPECT_EQ(EM::ShearchChildWith(&potion->transform, "Item"), &hidden->transform);
    EXPECT_EQ(EM::GetChildWith(root, "item"), nullptr);
    EXPECT_EQ(EM::GetChildWith(nullptr, "Item"), nullptr);
}

TEST_F(SceneSearch, NamesWithTheSearchTextRemovedOnceEach) {
    // Here a part of the name is enough, and each result is listed once. "Item" becomes empty
    // text, ItemItemX loses both occurrences and becomes X, and the second ItemSword adds nothing.
    EXPECT_THAT(EM::GetChildNames(root, "Item", false), ElementsAre("", "Sword", "Bow", "X"));
    EXPECT_THAT(EM::GetChildNames(root, "Item", true), ElementsAre("", "Sword", "X"));
    std::vector<std::string> list{"Bow"};
    // Names already in the list count as seen, so Bow is not added again.
    EM::ShearchChildNamesWith(list, &root->transform, "Item", false);
    EXPECT_THAT(list, ElementsAre("Bow", "", "Sword", "X"));

    DataTesting::LogCapture log;
    EXPECT_TRUE(EM::GetChildNames(root, "", false).empty());
    EXPECT_TRUE(log.Mentions("[ExtensionMethod.ShearchChildNamesWith]", Engine::LogType::Error));
}

TEST_F(SceneSearch, NodesWithTheExactNameSkipInactiveSubtreesOnRequest) {
    EXPECT_THAT(EM::GetChildsWithName(root, "Item", false), ElementsAre(&root->transform, &hidden->transform));
    EXPECT_THAT(EM::GetChildsWithName(root, "Item", true), ElementsAre(&root->transform));
    EXPECT_TRUE(EM::GetChildsWithName(potion, "Item", true).empty()); // the start node's own flag counts
    EXPECT_THAT(EM::GetChildsWithName(potion, "Item", false), ElementsAre(&hidden->transform));
}

} // namespace
