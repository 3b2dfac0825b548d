// The bot plays the level flow itself: summaries, end screens, the next level and reloads.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <regex>

namespace {

TEST(LevelFlow, TheBotPlaysSeveralLevelsAndEachEndIsReportedAndStored) {
    TempDir dir;
    ProgramResult run =
        RunProgram(dir, RIMEWAY_BINARY,
                   {"sim", "--bot", "--levels", "4", "--seconds", "900", "--trace", dir / "trace.jsonl"},
                   {{"RIMEWAY_DATA_DIR", dir / "data"}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    int levels = static_cast<int>(
        nlohmann::json::parse(ReadFile(std::string(RIMEWAY_CONTENT_DIR) + "/build.json"))["scenes"].size() - 1);
    std::regex lineShape(R"(level +(\d+) +(won|lost) +time +(\d+) s +coins +(\d+) +multiplier x(\d+))");
    int ends = 0, won = 0, coins = 0, paid = 0, previousLevel = 0;
    bool previousWon = true;
    for (const std::string& line : Lines(run.out)) {
        std::smatch m;
        if (!std::regex_search(line, m, lineShape)) continue;
        int level = std::stoi(m[1]);
        bool win = m[2] == "won";
        // A win moves on to the next level, a loss replays the same one.
        if (ends > 0) {
            EXPECT_EQ(level, previousWon ? previousLevel % levels + 1 : previousLevel) << run.out;
        }
        ++ends;
        won += win;
        coins += std::stoi(m[4]);
        if (win) paid += std::stoi(m[4]) * std::stoi(m[5]);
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
