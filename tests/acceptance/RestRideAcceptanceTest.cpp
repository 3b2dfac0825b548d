// A player who taps to start and never touches the screen again: past the tutorial, no level is
// won by riding at rest.
#include "ProgramRun.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

TEST(RestRideAcceptance, ATapToStartAloneWinsNoLevelPastTheTutorial) {
    TempDir dir;
    {
        // The inner block closes the stream, which writes the script out in full before the first
        // run reads it.
        std::ofstream tap(dir / "tap.input");
        tap << "1.0 down 270 480\n1.1 up 270 480\n";
    }
    for (int level = 2; level <= 12; ++level) {
        std::string trace = dir / ("trace-" + std::to_string(level) + ".jsonl");
        // Each level gets a data folder of its own, so nothing stored by one run reaches the next.
        // The run may stop at its first level end; 200 seconds is the cap.
        ProgramResult run = RunProgram(dir, RIMEWAY_BINARY,
                                       {"sim", "--level", std::to_string(level), "--input", dir / "tap.input",
                                        "--levels", "1", "--seconds", "200", "--trace", trace},
                                       {{"RIMEWAY_DATA_DIR", dir / ("data-" + std::to_string(level))}});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        int ends = 0;
        for (const std::string& line : Lines(ReadFile(trace))) {
            nlohmann::json j = nlohmann::json::parse(line);
            if (j["k"] != "event" || j["name"] != "ONLevelEnd") continue;
            ++ends;
            EXPECT_FALSE(j["args"][0].get<bool>()) << "level " << level << " is won at rest";
        }
        // A run that reaches no level end within the cap would skip the check in the loop, so the
        // count must be exactly one.
        EXPECT_EQ(ends, 1) << "level " << level;
    }
}

} // namespace
