/*
 * Checks that Trace writes strings as valid JSON, that finished lines survive a crash of the
 * process, and that a failed write is reported. The string cases call the escaping function
 * directly, while the other tests open a trace, write events to it and look at the file or at the
 * result of Close.
 */
#include "platform/core/Trace.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using Engine::Trace;

namespace {

// The process id and the test's name keep runs at the same time from sharing a file.
std::string TracePath() {
    return (std::filesystem::temp_directory_path() /
            ("rimeway-trace-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl"))
        .string();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct EscapeCase {
    const char* name;
    std::string text;
    std::string decoded; // what a JSON reader gets back
};

class TraceString : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(TraceString, IsValidJsonThatReadsBackAsExpected) {
    std::string out;
    Trace::AppendJsonString(out, GetParam().text);
    ASSERT_TRUE(nlohmann::json::accept(out)) << out;
    EXPECT_EQ(nlohmann::json::parse(out).get<std::string>(), GetParam().decoded);
}

// Each byte that is not part of a well-formed sequence becomes one U+FFFD: the cut-off e2 9d gives
// two, the surrogate ed a0 80 gives three.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceString,
    ::testing::Values(EscapeCase{"Plain", "level01", "level01"},
                      EscapeCase{"QuotesAndControls", "a\"b\\c\n\x01\x7f", "a\"b\\c\n\x01\x7f"},
                      EscapeCase{"WellFormedUtf8", "Sk\xc3\xa4ter \xe2\x9d\x84 \xf0\x9f\x8f\x81",
                                 "Sk\xc3\xa4ter \xe2\x9d\x84 \xf0\x9f\x8f\x81"},
                      EscapeCase{"StrayByte", "path/\xff.json", "path/\xef\xbf\xbd.json"},
                      EscapeCase{"CutSequence", "end\xe2\x9d", "end\xef\xbf\xbd\xef\xbf\xbd"},
                      EscapeCase{"OverlongSlash", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
                      EscapeCase{"Surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Trace, ACrashLeavesTheWholeLinesWrittenBeforeIt) {
    std::string path = TracePath();
    constexpr int kLines = 500;
    // The block runs in a child process, and abort runs no destructors, so the lines must reach
    // the file without Close. EXPECT_DEATH accepts the exit code 3 as well; if Open failed, the
    // check for an empty text catches it.
    EXPECT_DEATH(
        {
            Trace trace;
            std::string error;
            if (!trace.Open(path, error)) std::_Exit(3);
            for (int i = 0; i < kLines; ++i)
                trace.Begin("step").Int("i", i).Str("pad", std::string(40, 'x'));
            std::abort();
        },
        "");
    std::string text = ReadAll(path);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        auto j = nlohmann::json::parse(line);
        // The number in each line must equal its position, so a lost, doubled or reordered line
        // shows.
        EXPECT_EQ(j["i"], count);
    }
    EXPECT_EQ(count, kLines);
    std::filesystem::remove(path);
}

TEST(Trace, AFailedWriteIsReportedAtClose) {
    Trace trace;
    std::string error;
    // On Linux /dev/full opens normally and refuses each write for lack of space, so the failure
    // can show only after Open.
    ASSERT_TRUE(trace.Open("/dev/full", error)) << error;
    trace.Begin("step").Int("i", 1);
    EXPECT_FALSE(trace.Close(error));
    EXPECT_EQ(error, "cannot write trace file /dev/full (No space left on device)");
}

} // namespace
