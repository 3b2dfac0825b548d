/*
 * Checks how the data folder is chosen and how it is created. Resolve runs once per table row
 * under controlled environment variables and prefers the command line, then the game's variable,
 * then an absolute XDG folder, then the home folder. Create works on real folders inside a
 * temporary directory.
 */
#include "platform/storage/DataDirectory.h"

#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using namespace Engine;
using namespace StorageTest;

namespace {

// An empty optional leaves a variable out, as opposed to setting it to an empty string. The flag
// and the game's variable are used as given, while the XDG folder gets "/rimeway" appended.
struct ResolveCase {
    const char* name;
    const char* commandLine;
    std::optional<std::string> rimewayDataDir;
    std::optional<std::string> xdgDataHome;
    std::string expected;
};

class DataDirectoryResolve : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(DataDirectoryResolve, FollowsTheOrderOfPrecedence) {
    const ResolveCase& c = GetParam();
    // All three variables are controlled in every row, so the result does not depend on the
    // machine running the test.
    ScopedEnv home("HOME", "/home/racer");
    ScopedEnv rimeway("RIMEWAY_DATA_DIR", c.rimewayDataDir);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
    EXPECT_EQ(DataDirectory::Resolve(c.commandLine), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataDirectoryResolve,
    ::testing::Values(
        ResolveCase{"FlagWins", "/flag", "/env", "/xdg", "/flag"},
        ResolveCase{"GameVariable", "", "/env", "/xdg", "/env"},
        ResolveCase{"XdgDataHome", "", std::nullopt, "/xdg", "/xdg/rimeway"},
        ResolveCase{"EmptyGameVariableIsUnset", "", "", "/xdg", "/xdg/rimeway"},
        ResolveCase{"RelativeXdgIsIgnored", "", std::nullopt, "relative", "/home/racer/.local/share/rimeway"},
        ResolveCase{"Home", "", std::nullopt, std::nullopt, "/home/racer/.local/share/rimeway"}),
    [](const ::testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

TEST(DataDirectory, CreateMakesTheWholePath) {
    TempDir dir;
    std::string nested = dir.File("a/b/c");
    std::string error;
    ASSERT_TRUE(DataDirectory::Create(nested, error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_TRUE(DataDirectory::Create(nested, error)) << "an existing folder is fine";
}

TEST(DataDirectory, CreateFailsUnderAFileAndNamesTheFolder) {
    TempDir dir;
    // A regular file where a parent folder should be makes creation fail whatever rights the user
    // has.
    WriteFile(dir.File("file"), "x");
    std::string error;
    EXPECT_FALSE(DataDirectory::Create(dir.File("file/data"), error));
    EXPECT_NE(error.find(dir.File("file/data")), std::string::npos) << error;
}

} // namespace
