// Every settings file of a game's package reports what it cannot use the same way:
// a warning that names the file and the key, for an unknown key, a value of the
// wrong type, and a file that is not there.
#include "framework_startup/StartupFixture.h"

#include "framework/buildtools/BuildSetting.h"
#include "sdk/ads/AdNetworkConfig.h"
#include "sdk/analytics/GameAnalyticsSettings.h"

#include <functional>

namespace Kestrune {
namespace {

using SettingsFilesTest = Testing::StartupTest;

struct SettingsFile {
    const char* resource; ///< under Resources/Kestrune/
    const char* text;     ///< with one unknown key and one value of the wrong type
    const char* unknown;  ///< the unknown key as the warning names it
    const char* wrong;    ///< the mistyped key as the warning names it
    std::function<void()> load;
};

std::vector<SettingsFile> Files() {
    return {
        {"AdNetwork", R"({"seed": 3, "videoLengthSeconds": {"rewarded": "ten", "rewardd": 2}})",
         "videoLengthSeconds.rewardd", "videoLengthSeconds.rewarded", [] { Sdk::AdNetworkConfig::LoadPackaged(); }},
        {"GameAnalyticsSettings", R"({"currencies": ["coin"], "itemTypes": ["buy"], "itemType": []})", "itemType",
         nullptr, [] { Sdk::GameAnalyticsSettings::LoadPackaged(); }},
        {"BuildSetting", R"({"_dev": "yes", "_code": "k", "_url": "", "_developr": ""})", "_developr", "_dev",
         [] {
             BuildTools::BuildSetting::OverridePath("");
             BuildTools::BuildSetting::IS_DEV();
         }},
    };
}

TEST_F(SettingsFilesTest, UnknownKeysAndWrongTypesAreWarningsThatNameTheFileAndTheKey) {
    for (const SettingsFile& f : Files()) {
        SCOPED_TRACE(f.resource);
        const std::string file = std::string("[Settings] Resources/Kestrune/") + f.resource + ".json";
        Package(std::string("Kestrune/") + f.resource, f.text);
        logs.clear();
        f.load();
        EXPECT_TRUE(Logged(Engine::LogType::Warning, file + ": unknown key \"" + f.unknown + "\""));
        if (f.wrong) {
            EXPECT_TRUE(Logged(Engine::LogType::Warning, file + ": \"" + f.wrong + "\" is not"));
        }
    }
}

TEST_F(SettingsFilesTest, AMissingFileIsTheSameWarningWhicheverFileItIs) {
    for (const SettingsFile& f : Files()) {
        SCOPED_TRACE(f.resource);
        logs.clear();
        f.load();
        EXPECT_TRUE(Logged(Engine::LogType::Warning,
                           std::string("[Settings] Resources/Kestrune/") + f.resource + ".json is missing"));
        EXPECT_FALSE(Logged(Engine::LogType::Error, ""));
    }
}

} // namespace
} // namespace Kestrune
