/*
 * Runs the built program as a user would and checks its exit code, output and error text. Each
 * test works in its own TempDir, so no files pass from one to another. Wrong arguments are a table
 * of UsageCase rows that share a single test body; the script and prefs tests also look at what a
 * run leaves on disk.
 */
#include "ProgramRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>

using ::testing::HasSubstr;

namespace {

void WriteFile(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the program starts. Binary mode keeps the line ends as given.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(CommandLine, HelpListsEverySubcommand) {
    TempDir dir;
    ProgramResult run = RunRimeway(dir, {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // The line break, indent and trailing space match a command's own entry in the list, not a
    // mention of the word elsewhere in the help.
    for (const char* command : {"play", "sim", "screenshot", "dresser", "prefs", "analytics"})
        EXPECT_THAT(run.out, HasSubstr("\n  " + std::string(command) + " "));
}

TEST(CommandLine, VersionNamesTheProgramAndItsVersion) {
    TempDir dir;
    ProgramResult run = RunRimeway(dir, {"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "rimeway " RIMEWAY_VERSION "\n");
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* error;
};

// GoogleTest finds this through the namespace of UsageCase and prints the case's name where it
// would otherwise dump the bytes of the struct.
void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.name;
}

class BadUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(BadUsage, ExitsTwoWithOneLine) {
    TempDir dir;
    ProgramResult run = RunRimeway(dir, GetParam().args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_THAT(run.err, HasSubstr(GetParam().error));
}

// No name generator is given, so the tests are numbered in this order, and a row put in the middle
// shifts those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadUsage,
    ::testing::Values(
        UsageCase{"UnknownOption", {"sim", "--frobnicate"}, "--frobnicate"},
        UsageCase{"InputAndBot", {"sim", "--input", "x.txt", "--bot"}, "--input excludes --bot"},
        UsageCase{"ZeroSeconds", {"sim", "--seconds", "0"}, "--seconds"},
        UsageCase{"UnknownUntilEvent",
                  {"sim", "--until", "OnLevelStrat"},
                  "--until OnLevelStrat: not an event of the bus"},
        UsageCase{"LevelOutOfRange", {"sim", "--level", "9"}, "--level 9: no scene with that build index"},
        UsageCase{"MissingInputScript",
                  {"sim", "--input", "no-such.input"},
                  "no-such.input: cannot read the input script"},
        UsageCase{"BadSize", {"play", "--size", "wide"}, "WIDTHxHEIGHT"},
        // Runs must end, within a day of game time.
        UsageCase{"SecondsNotANumber", {"sim", "--seconds", "nan"}, "--seconds: expected seconds"},
        UsageCase{"SecondsPastADay", {"sim", "--seconds", "1e12"}, "at most 86400 (a day)"},
        UsageCase{"SecondsInfinite", {"sim", "--seconds", "inf"}, "at most 86400 (a day)"},
        UsageCase{"ScreenshotPastADay", {"screenshot", "x.png", "--at", "1e12"}, "--at: expected seconds"},
        // An input script that is not a bounded regular file is not read.
        UsageCase{"InputScriptADevice", {"sim", "--input", "/dev/zero"}, "/dev/zero: not a regular file"},
        UsageCase{"InputScriptAFolder", {"sim", "--input", "/"}, "/: not a regular file"},
        UsageCase{"SceneOutsideTheContent",
                  {"screenshot", "x.png", "--scene", "../../../../etc/passwd"},
                  "is not a path inside the content folder"}));

TEST(CommandLine, AMalformedInputScriptExitsTwoNamingItsLineAndRunsNothing) {
    TempDir dir;
    std::string script = dir / "bad.input";
    WriteFile(script, "# fine so far\n0.5 down 270 480\n0.6 swipe 270 500\n");
    ProgramResult run = RunRimeway(dir, {"sim", "--input", script, "--trace", dir / "trace.jsonl"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "rimeway: " + script + ":3: unknown event 'swipe' (expected down, move, up or focus-lost)\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "trace.jsonl"));
}

TEST(CommandLine, PrefsSetIsReadBackByTheCommandAndBySqlite) {
    TempDir dir;
    std::string data = dir / "prefs-data";
    ProgramResult set = RunRimeway(dir, {"prefs", "set", "Coin", "5", "--data-dir", data});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    // A second process reads the value, so it must have reached the disk.
    ProgramResult get = RunRimeway(dir, {"prefs", "get", "Coin", "--data-dir", data});
    EXPECT_EQ(get.exitCode, 0) << get.err;
    EXPECT_EQ(get.out, "5\n");

    // By now the command's own read has passed; only the check with the outside client is skipped.
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 client";
    // This ties the test to the file name prefs.db, the table prefs and its columns key and value.
    ProgramResult sql =
        RunProgram(dir, "sqlite3", {data + "/prefs.db", "select value from prefs where key='Coin'"});
    EXPECT_EQ(sql.exitCode, 0) << sql.err;
    EXPECT_EQ(sql.out, "5\n");
}

} // namespace
