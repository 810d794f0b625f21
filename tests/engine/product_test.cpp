// The product identity and what it decides: the per-user data folder, the
// packaged settings folder and the user agent.
#include "EngineFixture.h"

#include "engine/loop/Application.h"
#include "engine/platform/Product.h"

#include <gmock/gmock.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace Kestrune::Engine::Testing {
namespace {

namespace fs = std::filesystem;

/// Sets or unsets an environment variable for the life of the object.
class EnvVar {
public:
    // The old value is copied before the variable changes. An empty optional unsets the variable,
    // which differs from setting it to an empty text.
    EnvVar(const char* name, std::optional<std::string> value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // A variable that was unset before is unset again, not left empty.
    ~EnvVar() {
        if (_old)
            ::setenv(_name, _old->c_str(), 1);
        else
            ::unsetenv(_name);
    }

private:
    // The pointer is kept without a copy, so the name must outlive the object; the string literals
    // used here do.
    const char* _name;
    std::optional<std::string> _old;
};

/// A scratch HOME and working directory, the default data folder in force, and the
/// engine's own identity back afterwards.
class ProductTest : public ::testing::Test {
protected:
    void SetUp() override {
        Paths::SetPersistentDataPath("");
        ASSERT_TRUE(fs::exists(root.path()));
        _cwd = fs::current_path();
        // The last-resort data folder is a relative path, so the test works inside the scratch
        // folder to have it created there.
        fs::current_path(root.path());
    }
    void TearDown() override {
        // Leaves the scratch folder while it still exists: members are destroyed after TearDown.
        fs::current_path(_cwd);
        Application::SetProduct("Kestrune", "0.1.0");
        Paths::SetPersistentDataPath("");
    }
    TempDir root;
    // Members are built before SetUp, so an override from the surrounding environment is already
    // gone when a default folder is worked out.
    EnvVar dataDir{"KESTRUNE_DATA_DIR", std::nullopt};

private:
    fs::path _cwd;
};

TEST_F(ProductTest, TheDataFolderIsTheProductsOwnAndNeverAtTheRoot) {
    const std::string home = root.path() + "/home";
    struct Case {
        const char* what;
        std::optional<std::string> xdg, home;
        std::string expected; ///< relative: under the working directory
    };
    // Without a usable base the folder name comes from the product: "Falling Targets" turns into
    // .falling-targets-data under the working directory.
    const Case cases[] = {
        {"XDG_DATA_HOME set", root.path() + "/xdg/", home, root.path() + "/xdg/Studio/Falling Targets"},
        {"XDG_DATA_HOME unset", std::nullopt, home, home + "/.local/share/Studio/Falling Targets"},
        {"XDG_DATA_HOME empty counts as unset", "", home, home + "/.local/share/Studio/Falling Targets"},
        {"XDG_DATA_HOME relative counts as unset", "share", home, home + "/.local/share/Studio/Falling Targets"},
        {"XDG_DATA_HOME at the root, no HOME", "/", std::nullopt, ".falling-targets-data"},
        {"both empty", "", "", ".falling-targets-data"},
    };
    ASSERT_TRUE(Application::SetProduct("Falling Targets", "2.0", "Studio"));
    for (const Case& c : cases) {
        // Both variables go back at the end of each round, so no case sees the values of the one
        // before.
        EnvVar xdg("XDG_DATA_HOME", c.xdg), homeVar("HOME", c.home);
        Paths::SetPersistentDataPath(""); // work the default out again
        const std::string path = Paths::PersistentDataPath();
        EXPECT_EQ(path, c.expected) << c.what;
        // Asking for the path has also created the folder.
        EXPECT_TRUE(fs::is_directory(path)) << c.what;
        EXPECT_FALSE(fs::exists("/Studio")) << c.what;
    }
}

TEST_F(ProductTest, ADefaultFolderFollowsTheProductAnExplicitOneStays) {
    EnvVar xdg("XDG_DATA_HOME", root.path());
    ASSERT_TRUE(Application::SetProduct("First", "1"));
    EXPECT_EQ(Paths::PersistentDataPath(), root.path() + "/First/First") << "no organisation: the name is both";
    ASSERT_TRUE(Application::SetProduct("Second", "1", "Studio"));
    // No reset comes between the two products: a path that was worked out follows the new
    // identity, while one that was set, as below, stays.
    EXPECT_EQ(Paths::PersistentDataPath(), root.path() + "/Studio/Second");

    Paths::SetPersistentDataPath(root.path() + "/mine/");
    Application::SetProduct("Third", "1");
    EXPECT_EQ(Paths::PersistentDataPath(), root.path() + "/mine");
}

TEST_F(ProductTest, ANameThatCannotBeAFolderIsRefusedAndTheIdentityKept) {
    ASSERT_TRUE(Application::SetProduct("Falling", "3.1", "Studio"));
    LogCapture log;
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "tab\there"}) {
        EXPECT_FALSE(Application::SetProduct(bad, "9")) << bad;
        // The blank entry is replaced by "/", since a product may go without an organisation and
        // the call would then not be refused.
        EXPECT_FALSE(Application::SetProduct("Fine", "9", bad == std::string() ? "/" : bad)) << bad;
    }
    // Six names, each refused once as product and once as organisation, with one error a call.
    EXPECT_EQ(log.OfType(LogType::Error).size(), 12u);
    EXPECT_EQ(Application::productName(), "Falling");
    EXPECT_EQ(Application::version(), "3.1");
    EXPECT_EQ(Application::organisation(), "Studio");
    // The settings folder is named after the product alone; the organisation has no part in it.
    EXPECT_EQ(Product::Resource("BuildSetting"), "Falling/BuildSetting");
    EXPECT_EQ(Product::UserAgent(), "Falling/3.1");
}

} // namespace
} // namespace Kestrune::Engine::Testing
