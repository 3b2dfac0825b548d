/*
 * Runs the rimeway-edit program on fixture scenes and checks three things: its exit code, its
 * output and the scene file it leaves. Tests that write work in their own TempDir on copies, so
 * the fixtures stay as they are and each test can run alone. The exit codes tell outcomes apart: 0
 * for success, 1 when validate finds breaches, 2 when the command line or the input is refused.
 * Scenes are read back as ordered JSON, so a change in key order shows up too.
 */
#include "../acceptance/ProgramRun.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Ordered = nlohmann::ordered_json;

const std::string kContent = std::string(RIMEWAY_TEST_DIR) + "/tools/content";

// rimeway-edit is built beside rimeway.
std::string EditBinary() {
    return (std::filesystem::path(RIMEWAY_BINARY).parent_path() / "rimeway-edit").string();
}

// A gtest ASSERT cannot be used in a function that returns a value, so an absent program is
// recorded as a failure here and the run is still tried. The content folder is fixed to the
// fixtures; a test that needs another one has to call RunProgram itself.
ProgramResult Edit(const TempDir& dir, const std::vector<std::string>& args) {
    EXPECT_TRUE(std::filesystem::exists(EditBinary())) << "build the rimeway-edit target first";
    return RunProgram(dir, EditBinary(), args, {{"RIMEWAY_CONTENT_DIR", kContent}});
}

// A copy of a fixture scene to edit.
std::string Copy(const TempDir& dir, const std::string& scene, const std::string& as) {
    std::filesystem::copy_file(kContent + "/scenes/" + scene, dir / as,
                               std::filesystem::copy_options::overwrite_existing);
    return dir / as;
}

// ordered_json keeps keys in file order, where plain json would sort them. A file that does not
// parse throws, which fails the test.
Ordered Read(const std::string& path) {
    return Ordered::parse(ReadFile(path));
}

// The track has to be the third root of the scene. Indexing const JSON does no bounds or key
// check, so a fixture with fewer roots would be undefined behaviour, not a clean failure. The
// result points into `scene` and lives no longer than it.
const Ordered& Track(const Ordered& scene) {
    return scene["objects"][2];
}

TEST(RimewayEdit, PlaceObstaclesSavesTheCourseAndLeavesTheRestOfTheFileAlone) {
    TempDir dir;
    std::string scene = Copy(dir, "level.json", "level.json");
    Ordered before = Read(scene);
    ProgramResult r = Edit(dir, {"place-obstacles", scene, "--seed", "4"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("placed 5 obstacles and 10 coin stacks"), std::string::npos) << r.out;

    Ordered after = Read(scene);
    const Ordered& track = Track(after);
    // Stops here if the count is off, since the next lines index all three children: the obstacle
    // group, the coin stack group and the ending platform.
    ASSERT_EQ(track["children"].size(), 3u);
    EXPECT_EQ(track["children"][0]["children"].size(), 5u);
    EXPECT_EQ(track["children"][1]["children"].size(), 10u);
    EXPECT_EQ(track["children"][2]["name"], "EndingPlatform");
    EXPECT_EQ(track["components"][0]["obstacleParent"], (Ordered{{"ref", "Track/Obstacles"}}));
    // The other roots keep their entries as written, key order and template reference included.
    EXPECT_EQ(after["objects"][0], before["objects"][0]);
    // With sorted keys "position" would not stay in front of keys such as "name", so this catches
    // a rewrite through an unordered type.
    EXPECT_EQ(after["objects"][0].begin().key(), "position");
    EXPECT_EQ(after["objects"][1], before["objects"][1]);
    // A line break right after the brace shows the file is written over several lines, not packed
    // into one.
    EXPECT_EQ(ReadFile(scene).substr(0, 2), "{\n");

    ProgramResult check = Edit(dir, {"validate", scene});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_EQ(check.out, "");
}

// The three copies start out identical, so any difference between the results comes from the seed
// alone.
TEST(RimewayEdit, FixedSeedWritesTheSameFile) {
    TempDir dir;
    std::string a = Copy(dir, "level.json", "a.json");
    std::string b = Copy(dir, "level.json", "b.json");
    std::string c = Copy(dir, "level.json", "c.json");
    ASSERT_EQ(Edit(dir, {"place-obstacles", a, "--seed", "9"}).exitCode, 0);
    ASSERT_EQ(Edit(dir, {"place-obstacles", b, "--seed", "9"}).exitCode, 0);
    ASSERT_EQ(Edit(dir, {"place-obstacles", c, "--seed", "10"}).exitCode, 0);
    EXPECT_EQ(ReadFile(a), ReadFile(b));
    // Without this a program that ignored --seed would pass. It relies on seeds 9 and 10 giving
    // different courses.
    EXPECT_NE(ReadFile(a), ReadFile(c));
}

TEST(RimewayEdit, ClearRemovesExactlyWhatPlaceObstaclesMade) {
    TempDir dir;
    std::string placed = Copy(dir, "level.json", "placed.json");
    std::string untouched = Copy(dir, "level.json", "untouched.json");
    // No seed is given, so the counts and the cleared file must come out the same whatever layout
    // was placed.
    ASSERT_EQ(Edit(dir, {"place-obstacles", placed}).exitCode, 0);
    ProgramResult r = Edit(dir, {"clear", placed});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("removed 5 obstacles, 10 coin stacks and the ending platform"), std::string::npos)
        << r.out;
    // Clearing a file that never held a course only sets the group references, as placing does.
    ASSERT_EQ(Edit(dir, {"clear", untouched}).exitCode, 0);
    EXPECT_EQ(ReadFile(placed), ReadFile(untouched));
    // Placing left three children under the track; the two groups stay behind and only the ending
    // platform goes. The temporary scene lives to the end of the full expression, long enough for
    // the reference from Track.
    EXPECT_EQ(Track(Read(placed))["children"].size(), 2u);
}

TEST(RimewayEdit, ValidateNamesEachBreachWithItsFileAndObjectPath) {
    TempDir dir;
    std::string bad = Copy(dir, "bad.json", "bad.json");
    std::string good = Copy(dir, "level.json", "good.json");
    // The good file comes first and adds no line, and one bad file is enough to make the exit code
    // 1.
    ProgramResult r = Edit(dir, {"validate", good, bad});
    EXPECT_EQ(r.exitCode, 1);
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    const std::string prefix = bad + ": object 'Level/Track': ";
    EXPECT_EQ(lines[0],
              prefix + "obstacles holds no stable template; the first slot of a course takes nothing else");
    EXPECT_EQ(lines[1], prefix +
                            "coinStacks holds no variant without a boost; once the boost budget is spent "
                            "nothing else fits");
    // rfind with position 0 tests only whether the line starts with the text, so the rest of this
    // message is left open.
    EXPECT_EQ(lines[2].rfind(prefix + "skyboxes holds 2 entries", 0), 0u) << lines[2];
}

TEST(RimewayEdit, ValidateAllChecksTheBuildList) {
    TempDir dir;
    // No file is copied because validate only reads. The three lines all have to come from
    // bad.json, so the other scenes in the list must be without breaches.
    ProgramResult r = Edit(dir, {"validate", "--all"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind(kContent + "/scenes/bad.json: object 'Level/Track': ", 0), 0u) << line;
}

TEST(RimewayEdit, ValidateAsksForThreeKindsOfObstacleFromTheThirdLevelOfTheBuildOn) {
    // The fixture's level, a course of two kinds, placed as the build's second and third level.
    TempDir dir;
    // The whole content folder is copied because this test replaces build.json, which the other
    // tests share.
    const std::string content = dir / "content";
    std::filesystem::copy(kContent, content, std::filesystem::copy_options::recursive);
    for (const char* name : {"two.json", "three.json"})
        std::filesystem::copy_file(content + "/scenes/level.json", content + "/scenes/" + name);
    // The temporary stream closes at the end of the statement, so the list is on disk before the
    // program runs. The first entry is not counted as a level: three.json stands fourth in the
    // list and is level 3.
    std::ofstream(content + "/build.json")
        << R"({"scenes": ["scenes/level.json", "scenes/level.json", "scenes/two.json", "scenes/three.json"]})";
    // Edit would point the program at the fixture content, so this runs it against the copied
    // folder.
    auto edit = [&](const std::vector<std::string>& args) {
        return RunProgram(dir, EditBinary(), args, {{"RIMEWAY_CONTENT_DIR", content}});
    };
    // The kinds are counted on the placed obstacles, so both scenes need a course first. The same
    // seed gives both the same one, which leaves their place in the build as the only difference.
    for (const char* name : {"two.json", "three.json"})
        ASSERT_EQ(edit({"place-obstacles", content + "/scenes/" + name, "--seed", "4"}).exitCode, 0);

    ProgramResult all = edit({"validate", "--all"});
    EXPECT_EQ(all.exitCode, 1) << all.err;
    // The whole output is compared, so two.json and the two entries for level.json must add
    // nothing.
    EXPECT_EQ(all.out, content + "/scenes/three.json: object 'Track/Obstacles': the course holds 2 kinds of "
                                 "obstacle; from level 3 on it needs 3\n");
    // A file named alone is known by its place in the build too.
    EXPECT_EQ(edit({"validate", content + "/scenes/three.json"}).out, all.out);
    EXPECT_EQ(edit({"validate", content + "/scenes/two.json"}).exitCode, 0);
}

TEST(RimewayEdit, CommandsRefuseContentBeyondTheLimitsAndLeaveTheFile) {
    TempDir dir;
    std::string bad = Copy(dir, "bad.json", "bad.json");
    std::string text = ReadFile(bad);
    ProgramResult r = Edit(dir, {"place-obstacles", bad});
    EXPECT_EQ(r.exitCode, 2);
    // validate finds three breaches in this file, but a refused command reports on a single line.
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(bad + ": object 'Level/Track': obstacles holds no stable template"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadFile(bad), text);
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args; // "@" stands for the temporary folder
    const char* expected;          // part of stderr
    // gtest finds this by argument-dependent lookup and prints the case name on failure instead of
    // the raw bytes of the struct.
    friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
};

class RimewayEditUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(RimewayEditUsage, BadUsageOrInputExitsWithTwoAndOneLine) {
    TempDir dir;
    std::ofstream(dir / "malformed.json") << "{\"objects\": [\n  {\"name\": \"A\",,}\n]}";
    std::ofstream(dir / "plain.json") << R"({"objects": [{"name": "A"}]})";
    std::vector<std::string> args;
    // "@none.json" becomes a path in the temporary folder that is never created, which gives the
    // unreadable file its case.
    for (const std::string& a : GetParam().args)
        args.push_back(a[0] == '@' ? dir / a.substr(1) : a);
    ProgramResult r = Edit(dir, args);
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(GetParam().expected), std::string::npos) << r.err;
}

// The last argument names each test after its case, so the names must be unique and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, RimewayEditUsage,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "A subcommand is required"},
        UsageCase{"ValidateNothing", {"validate"}, "give scene files or --all"},
        UsageCase{"ValidateBoth", {"validate", "--all", "@plain.json"}, "give scene files or --all"},
        UsageCase{"PlaceWithoutScene", {"place-obstacles"}, "SCENE is required"},
        UsageCase{"MissingFile", {"validate", "@none.json"}, "none.json: cannot read the file"},
        UsageCase{"MalformedFile", {"clear", "@malformed.json"}, "malformed.json: line 2, column"},
        UsageCase{"NoGenerator", {"place-obstacles", "@plain.json"}, "no LevelGenerator in the scene"}),
    [](const auto& info) { return info.param.name; });

} // namespace
