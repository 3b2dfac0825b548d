// What a player sees around a race, end to end: the pause that the window's focus loss opens and
// only the player closes, and a terminal left quiet by a run with nothing wrong.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

std::vector<nlohmann::json> LinesOf(const std::string& trace, const std::string& kind) {
    std::vector<nlohmann::json> out;
    for (const std::string& line : Lines(trace)) {
        auto j = nlohmann::json::parse(line);
        if (j["k"] == kind) out.push_back(j);
    }
    return out;
}

TEST(Screens, LosingTheFocusPausesTheRaceUntilThePlayerTapsTheOverlay) {
    TempDir dir;
    {
        std::ofstream script(dir / "focus.input");
        script << "0.50 down 270 480\n0.55 up 270 480\n"  // tap to start
               << "2.00 focus-lost\n3.00 focus-lost\n"    // another window, then minimised
               << "4.00 down 270 480\n4.05 up 270 480\n"; // the player comes back and taps
    }
    ProgramResult run = RunProgram(dir, RIMEWAY_BINARY,
                                   {"sim", "--level", "2", "--input", dir / "focus.input", "--seconds", "6",
                                    "--trace", dir / "trace.jsonl"},
                                   {{"RIMEWAY_DATA_DIR", dir / "data"}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "") << "nothing went wrong, so nothing is on standard error";

    auto pauses = LinesOf(ReadFile(dir / "trace.jsonl"), "pause");
    ASSERT_EQ(pauses.size(), 2u) << "one pause for both losses, one resume for the tap";
    EXPECT_EQ(pauses[0]["paused"], true);
    EXPECT_EQ(pauses[0]["cause"], "focus");
    EXPECT_NEAR(pauses[0]["u"].get<double>(), 2.0, 0.02);
    EXPECT_EQ(pauses[1]["paused"], false);
    EXPECT_EQ(pauses[1]["cause"], "button");
    EXPECT_NEAR(pauses[1]["u"].get<double>(), 4.05, 0.02);
    // The race stood still in between: game time did not move while paused.
    EXPECT_NEAR(pauses[1]["t"].get<double>(), pauses[0]["t"].get<double>(), 1.0 / 60 + 1e-6);
}

TEST(Screens, TheSimulatorsHelpOffersTheBot) {
    TempDir dir;
    ProgramResult run = RunProgram(dir, RIMEWAY_BINARY, {"sim", "--help"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("--bot"), std::string::npos);
    EXPECT_EQ(run.out.find("no bot"), std::string::npos) << run.out;
}

} // namespace
