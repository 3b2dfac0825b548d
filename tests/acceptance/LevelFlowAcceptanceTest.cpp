// The bot plays the level flow itself: summaries, end screens, the next level and reloads.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

TEST(LevelFlow, TheBotPlaysSeveralLevelsAndEachEndIsReportedAndStored) {
    TempDir dir;
    ProgramResult run =
        RunProgram(dir, RIMEWAY_BINARY,
                   {"sim", "--bot", "--levels", "4", "--seconds", "900", "--trace", dir / "trace.jsonl"},
                   {{"RIMEWAY_DATA_DIR", dir / "data"}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    int levels = static_cast<int>(
        nlohmann::json::parse(ReadFile(std::string(RIMEWAY_CONTENT_DIR) + "/build.json"))["scenes"].size() -
        1);
    int ends = 0, won = 0, coins = 0, paid = 0, previousLevel = 0;
    bool previousWon = true;
    for (const std::string& line : Lines(run.out)) {
        int level = 0, seconds = 0, picked = 0, multiplier = 0;
        char outcome[8] = {};
        if (std::sscanf(line.c_str(), "level %d %7s time %d s coins %d multiplier x%d", &level, outcome,
                        &seconds, &picked, &multiplier) != 5)
            continue;
        bool win = std::string(outcome) == "won";
        // A win moves on to the next level, a loss replays the same one.
        if (ends > 0) {
            EXPECT_EQ(level, previousWon ? previousLevel % levels + 1 : previousLevel) << run.out;
        }
        ++ends;
        won += win;
        coins += picked;
        if (win) paid += picked * multiplier;
        previousLevel = level;
        previousWon = win;
    }
    EXPECT_EQ(ends, 4) << run.out;
    EXPECT_NE(run.out.find("total: 4 level ends, " + std::to_string(won) + " won"), std::string::npos)
        << run.out;
    EXPECT_GE(won, 1) << run.out;

    // Every coin picked up in a won level and every reward reach the stored balance; lost levels' don't.
    ProgramResult stored =
        RunProgram(dir, RIMEWAY_BINARY, {"prefs", "get", "Coin"}, {{"RIMEWAY_DATA_DIR", dir / "data"}});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    int balance = std::stoi(stored.out);
    EXPECT_GE(balance, paid);
    EXPECT_LE(balance, paid + coins);

    // The flow goes through the level flow's own calls: scenes load, the summary and the screens run.
    std::string trace = ReadFile(dir / "trace.jsonl");
    EXPECT_NE(trace.find(R"("name":"OnShowSummary")"), std::string::npos);
    EXPECT_NE(trace.find(R"("k":"scene","index":2,)"), std::string::npos);
}

} // namespace
