// Launches the game's real content headless and reads the boot and analytics lines of its trace.
#include "ProgramRun.h"

#include <gtest/gtest.h>

namespace {

ProgramResult RunGame(const TempDir& dir, const std::vector<std::string>& args) {
    return RunProgram(dir, RIMEWAY_BINARY, args, {{"RIMEWAY_DATA_DIR", dir / "data"}});
}

// The trace's analytics, boot-key and scene lines, without the frame and clock fields.
std::vector<std::string> Flow(const std::string& trace) {
    std::vector<std::string> kept;
    for (const std::string& line : Lines(trace)) {
        if (line.find("\"k\":\"analytics\",\"type\":\"initialize\"") != std::string::npos) continue;
        bool bootKey = false;
        for (const char* key : {"FirstPlayStart", "LastLevel", "FirstPlay001", "Attempt Level001"})
            bootKey = bootKey ||
                      line.find(std::string("\"k\":\"prefs\",\"key\":\"") + key + "\"") != std::string::npos;
        bool wanted = line.find("\"k\":\"analytics\"") != std::string::npos || bootKey ||
                      line.find("\"k\":\"scene\"") != std::string::npos;
        if (wanted) kept.push_back(line.substr(line.find("\"k\"")));
    }
    return kept;
}

TEST(Boot, FreshLaunchOpensLevelOneAndReportsTheFirstOpenAndTheFirstPlay) {
    TempDir dir;
    ProgramResult run = RunGame(dir, {"sim", "--seconds", "3", "--trace", dir / "trace.jsonl"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> flow = Flow(ReadFile(dir / "trace.jsonl"));
    std::vector<std::string> expected = {
        R"("k":"scene","index":0,"name":"loading"})",
        R"("k":"analytics","type":"progression","status":"start","name":"GameFirstOpen"})",
        R"("k":"prefs","key":"FirstPlayStart","value":1})",
        R"("k":"scene","index":1,"name":"level01"})",
        R"("k":"prefs","key":"LastLevel","value":1})",
        R"("k":"analytics","type":"progression","status":"start","name":"Level001"})",
        R"("k":"prefs","key":"FirstPlay001","value":1})",
        R"("k":"analytics","type":"design","name":"Attempt Level001","value":1})",
        R"("k":"prefs","key":"Attempt Level001","value":1})",
    };
    // Other levels' lines may follow; the boot order is fixed.
    ASSERT_GE(flow.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(flow.begin(), flow.begin() + static_cast<long>(expected.size())),
              expected);
    // The first open is sent 2 s of game time after the loading scene begins.
    std::string trace = ReadFile(dir / "trace.jsonl");
    EXPECT_NE(
        trace.find(
            R"("f":120,"t":2.000,"u":2.000,"k":"analytics","type":"progression","status":"start","name":"GameFirstOpen")"),
        std::string::npos);

    // The next launch sends nothing at boot and counts a second attempt; level 1 again from the store.
    run = RunGame(dir, {"sim", "--seconds", "3", "--trace", dir / "second.jsonl"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string second = ReadFile(dir / "second.jsonl");
    EXPECT_EQ(second.find("GameFirstOpen"), std::string::npos);
    EXPECT_EQ(second.find(R"("status":"start","name":"Level001")"), std::string::npos);
    EXPECT_NE(second.find(R"("k":"analytics","type":"design","name":"Attempt Level001","value":2})"),
              std::string::npos);

    // A stored level is what the next launch opens.
    ASSERT_EQ(RunGame(dir, {"prefs", "set", "LastLevel", "3"}).exitCode, 0);
    run = RunGame(dir, {"sim", "--seconds", "3", "--trace", dir / "third.jsonl"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(ReadFile(dir / "third.jsonl").find(R"("k":"scene","index":3,)"), std::string::npos);

    ProgramResult report = RunGame(dir, {"analytics", "report"});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    EXPECT_NE(report.out.find("first opens: 1"), std::string::npos) << report.out;
}

} // namespace
