/*
 * Tests the two gates in front of file access. Content::Resolve must turn a relative path into one
 * inside the content folder or refuse it, and ReadWholeFile must return a regular file whole or
 * give an error and no text. Both are driven by tables of cases.
 */
#include "platform/core/Content.h"
#include "platform/core/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using Engine::Content;

namespace {

struct PathCase {
    const char* path;
    bool inside;
};

class ContentPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ContentPath, StaysInsideTheContentFolderOrIsRefused) {
    std::string full, error;
    bool ok = Content::Resolve(GetParam().path, full, error);
    EXPECT_EQ(ok, GetParam().inside) << error;
    if (ok) {
        // An accepted path is appended unchanged, with no tidying of its parts.
        EXPECT_EQ(full, Content::Directory() + "/" + GetParam().path);
    } else {
        EXPECT_EQ(error, "'" + std::string(GetParam().path) + "' is not a path inside the content folder");
    }
}

// Two dots are refused as a whole path part but allowed within a name, as in a..b. Empty parts and
// backslashes are refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentPath,
    ::testing::Values(PathCase{"prefabs/icicle.json", true}, PathCase{"scenes/level01.json", true},
                      PathCase{"a..b/c.json", true}, PathCase{"", false}, PathCase{"/etc/passwd", false},
                      PathCase{"/proc/self/environ", false}, PathCase{"../../../../etc/passwd", false},
                      PathCase{"prefabs/../../secret.json", false}, PathCase{"prefabs/..", false},
                      PathCase{"prefabs//icicle.json", false}, PathCase{"prefabs\\..\\x.json", false}));

struct ReadCase {
    // Used as the test's name, so it must be unique and hold only letters, digits and underscores.
    const char* name;
    std::string path;
    size_t limit;
    const char* error; // null: read whole
};

class BoundedRead : public ::testing::TestWithParam<ReadCase> {};

std::string Fixture() {
    // Written once, on the first call. The process id keeps test processes running at the same
    // time from sharing a file.
    static std::string path = [] {
        auto p =
            std::filesystem::temp_directory_path() / ("rimeway-read-" + std::to_string(::getpid()) + ".txt");
        std::ofstream(p, std::ios::binary) << std::string(2048, 'a');
        return p.string();
    }();
    return path;
}

TEST_P(BoundedRead, ReadsOnlyARegularFileWithinItsLimit) {
    const ReadCase& c = GetParam();
    // An empty path stands for the fixture, so the file is written when a case runs, not when the
    // cases are listed.
    std::string path = c.path.empty() ? Fixture() : c.path;
    std::string text, error;
    bool ok = Engine::ReadWholeFile(path, c.limit, text, error);
    if (!c.error) {
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(text.size(), 2048u);
    } else {
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, path + ": " + c.error);
        EXPECT_TRUE(text.empty());
    }
}

// The limit is inclusive: 2048 bytes pass a limit of 2048 and fail one of 2047.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedRead,
    ::testing::Values(ReadCase{"RegularWithinTheLimit", "", 2048, nullptr},
                      ReadCase{"RegularFarWithinTheLimit", "", 4 * 1024 * 1024, nullptr},
                      ReadCase{"OneBytePastTheLimit", "", 2047, "larger than 2047 bytes"},
                      ReadCase{"EndlessDevice", "/dev/zero", 1 << 20, "not a regular file"},
                      ReadCase{"Folder", "/", 1 << 20, "not a regular file"},
                      ReadCase{"Missing", "/no-such-file.json", 1 << 20, "cannot read the file"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
