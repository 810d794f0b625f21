// The kestrune-profile command-line tool, run as a program.
#include "DataTestSupport.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <gmock/gmock.h>

namespace {

using namespace Kestrune;
using DataTesting::ReadAll;
using DataTesting::WriteBytes;

const std::string kTool = KESTRUNE_BINARY_DIR "/tools/profile/kestrune-profile";
// The file name is itself Base64: the UTF-16LE bytes of "UserData".
const std::string kFixture = KESTRUNE_TEST_FIXTURES "/profile/VQBzAGUAcgBEAGEAdABhAA==";

// std::system runs the command through a shell, so the redirections in it work. It returns a wait
// status, not an exit code; anything but a normal exit becomes -1, which matches none of the codes
// the tests expect.
int RunTool(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ProfileTool : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test bodies from running, so a build without the tool does
        // not fail.
        if (!Engine::FileExists(kTool)) GTEST_SKIP() << "kestrune-profile is not built";
    }
    DataTesting::TempDir dir;
};

TEST_F(ProfileTool, ShowPrintsTheDecodedJsonAndEncodeMakesTheSameFile) {
    // The / on dir binds tighter than +, so each path is joined before it is added to the command
    // text.
    ASSERT_EQ(RunTool(kTool + " show '" + kFixture + "' > " + dir / "shown.json"), 0);
    const std::string shown = ReadAll(dir / "shown.json");
    EXPECT_THAT(shown, ::testing::StartsWith(
                           R"({"color":2,"skin":5,"item":-1,"coin":1234,"key":3,"stage":7,"nick_name":"Zoë 漢🎈")"));
    ASSERT_EQ(RunTool(kTool + " encode < " + dir / "shown.json" + " > " + dir / "encoded"), 0);
    EXPECT_EQ(ReadAll(dir / "encoded"), ReadAll(kFixture));
    // Any JSON layout comes out as the compact text the file holds.
    WriteBytes(dir / "pretty.json", "{\n  \"stage\" : 3\n}\n");
    ASSERT_EQ(RunTool(kTool + " encode < " + dir / "pretty.json" + " > " + dir / "pretty"), 0);
    EXPECT_EQ(ReadAll(dir / "pretty"), "ewAiAHMAdABhAGcAZQAiADoAMwB9AA==");
}

TEST_F(ProfileTool, MalformedInputGivesAMessageAndAFailingExit) {
    WriteBytes(dir / "garbage", "not a profile");
    WriteBytes(dir / "odd", "Zm9v");
    WriteBytes(dir / "array", "WwAxAF0A"); // [1]
    WriteBytes(dir / "bad.json", "{\"stage\":");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a tool
    // that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    const std::pair<std::string, std::string> cases[] = {
        {" show " + dir / "garbage", "not valid Base64"},
        {" show " + dir / "odd", "not UTF-16LE text"},
        {" show " + dir / "array", "not a JSON object"},
        {" show " + dir / "missing", "cannot read"},
        {" show " + dir / "pipe", "cannot read"}, // at once, not when a writer comes
        {" show /dev/zero", "cannot read"},
        {" encode < " + dir / "bad.json", "not valid JSON"},
        {" encode < " + dir / "garbage", "not valid JSON"},
        {" encode < /dev/zero", "larger than"}, // read up to the cap, never to the end
        {" frobnicate", "usage"},
    };
    for (const auto& [args, message] : cases) {
        // Exit code 2 marks wrong usage and 1 marks bad input. The message is read from standard
        // error, whose file is written afresh for each case.
        EXPECT_EQ(RunTool(kTool + args + " > /dev/null 2> " + dir / "err"),
                  args.find("frob") != std::string::npos ? 2 : 1)
            << args;
        EXPECT_THAT(ReadAll(dir / "err"), ::testing::HasSubstr(message)) << args;
    }
    // Help that was asked for counts as success and goes to standard output.
    EXPECT_EQ(RunTool(kTool + " --help > " + dir / "out"), 0);
    EXPECT_THAT(ReadAll(dir / "out"), ::testing::HasSubstr("usage"));
}

} // namespace
