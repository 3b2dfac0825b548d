/*
 * Runs the simulator as a child process on the fixture content and judges it by its trace, its
 * printed figures, its exit code and its error text. Most tests replay one input script, whose
 * touch and release fix the frames at which a run starts and ends its level. Each test has its own
 * temporary folder, but runs within a test share that folder's data and overwrite each other's
 * captured output.
 */
#include "ProgramRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <ostream>

using ::testing::HasSubstr;

namespace {

const std::string kInput = std::string(RIMEWAY_TEST_DIR) + "/acceptance/wander.input";

// The fixture's boot scene: a walker that wanders on the generator, lifts with the drag, logs
// its position every 0.25 s, and raises ONLevelStart on the touch at 0.5 s (frame 30) and
// ONLevelEnd on the release at 1.0 s (frame 60).
std::string Trace(const TempDir& dir, const std::string& name, const std::vector<std::string>& extra) {
    // A failed run is reported with EXPECT because ASSERT cannot be used in a function that
    // returns a value; the caller then gets whatever trace was written, or an empty string.
    std::string path = dir / name;
    std::vector<std::string> args = {"sim", "--trace", path};
    args.insert(args.end(), extra.begin(), extra.end());
    ProgramResult run = RunRimeway(dir, args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return ReadFile(path);
}

TEST(Sim, SameSeedAndInputGiveTheSameTraceAndAnotherSeedAnother) {
    TempDir dir;
    std::vector<std::string> args = {"--seed", "7", "--input", kInput, "--seconds", "3"};
    std::string first = Trace(dir, "a.jsonl", args);
    std::string second = Trace(dir, "b.jsonl", args);
    // Two empty traces would also be equal, so the walker must have logged something first.
    EXPECT_THAT(first, HasSubstr("\"k\":\"log\""));
    EXPECT_EQ(first, second);
    EXPECT_NE(first, Trace(dir, "c.jsonl", {"--seed", "8", "--input", kInput, "--seconds", "3"}));
}

TEST(Sim, InputChangesTheRun) {
    TempDir dir;
    std::string withDrag = Trace(dir, "a.jsonl", {"--input", kInput, "--seconds", "3"});
    std::string without = Trace(dir, "b.jsonl", {"--seconds", "3"});
    EXPECT_NE(withDrag, without);
}

TEST(Sim, UntilStopsAtTheEndOfTheFrameThatRaisedTheEvent) {
    TempDir dir;
    std::string trace = Trace(dir, "t.jsonl", {"--input", kInput, "--until", "ONLevelStart", "--stats"});
    std::vector<std::string> lines = Lines(trace);
    ASSERT_FALSE(lines.empty());
    // The comma ends the number, so frame 300 would not match.
    EXPECT_THAT(lines.back(), HasSubstr("\"f\":30,"));
    EXPECT_THAT(trace, HasSubstr("\"name\":\"ONLevelStart\""));
    // Trace returns only the trace file; the figures are still in the captured output of the last
    // run in this folder.
    EXPECT_THAT(ReadFile(dir / "stdout.txt"), HasSubstr("frames: 30\n"));
}

TEST(Sim, LevelsStopsAfterThatManyLevelEnds) {
    TempDir dir;
    ProgramResult run = RunRimeway(dir, {"sim", "--input", kInput, "--levels", "1", "--stats"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("frames: 60\n"));
}

// "label: value" lines into a table.
std::map<std::string, std::string> StatsOf(const std::string& out) {
    // Splits at the first ": " and skips lines without one; a repeated label keeps its last value.
    std::map<std::string, std::string> stats;
    for (const std::string& line : Lines(out))
        if (size_t colon = line.find(": "); colon != std::string::npos)
            stats[line.substr(0, colon)] = line.substr(colon + 2);
    return stats;
}

bool IsDecimal(const std::string& text) {
    // The number must take up the whole text and contain a point: "1.5" passes, while "120", "1.5
    // us" and an empty text fail.
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && text.find('.') != std::string::npos;
}

TEST(Sim, StatsPrintTheRunsFigures) {
    TempDir dir;
    ProgramResult run = RunRimeway(dir, {"sim", "--input", kInput, "--seconds", "2", "--stats"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    auto stats = StatsOf(run.out);
    // Two seconds make 120 frames at 60 a second and 100 physics steps at 50. A missing label
    // reads as an empty string and fails the comparison.
    EXPECT_EQ(stats["frames"], "120");
    EXPECT_EQ(stats["physics steps"], "100");
    EXPECT_EQ(stats["game seconds"], "2.000");
    for (const char* field : {"wall seconds", "game/wall ratio", "mean frame us", "worst frame us"})
        EXPECT_TRUE(IsDecimal(stats[field])) << field << " in:\n" << run.out;
    // The touch at 0.5 s starts the level at frame 30; 90 frames follow it.
    const std::string& perFrame = stats["allocations per frame"];
    // Only the part before the first space is the number; with no space the whole text is checked.
    size_t space = perFrame.find(' ');
    EXPECT_TRUE(IsDecimal(perFrame.substr(0, space))) << perFrame;
    EXPECT_THAT(perFrame, HasSubstr(" over 90 frames after the level start)"));
}

struct BrokenScene {
    const char* name;
    const char* level;
    const char* file;
    const char* problem;
};

// GoogleTest finds this by argument type and shows the case's name instead of the struct's raw
// bytes.
void PrintTo(const BrokenScene& c, std::ostream* out) {
    *out << c.name;
}

class BrokenScenes : public ::testing::TestWithParam<BrokenScene> {};

TEST_P(BrokenScenes, ExitTwoNamingTheFileAndWhatIsWrong) {
    TempDir dir;
    ProgramResult run = RunRimeway(dir, {"sim", "--level", GetParam().level});
    EXPECT_EQ(run.exitCode, 2);
    // Exactly one line is allowed, so any further message on standard error fails the case.
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_THAT(run.err, HasSubstr(std::string("acceptance/content/scenes/") + GetParam().file + ": "));
    EXPECT_THAT(run.err, HasSubstr(GetParam().problem));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenScenes,
    ::testing::Values(
        BrokenScene{"UnknownField", "1", "unknown-field.json",
                    "object 'Course/Walker': component 'DemoMover': field 'wandr': unknown field"},
        BrokenScene{"MalformedJson", "2", "malformed.json", "line 4, column"},
        BrokenScene{"MissingFile", "3", "missing.json", "cannot read the file"}));

} // namespace
