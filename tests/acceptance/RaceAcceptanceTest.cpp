// A whole race of the second level with the bot at the controls (the tutorial holds no hammer):
// the obstacles of every kind that it meets and how many it gets past, the events of a win from
// the end point to the level's end, and the wall panels it flies into over a few seeds.
#include "ProgramRun.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<nlohmann::json> Race(const TempDir& dir, int seed) {
    std::string name = "trace-" + std::to_string(seed) + ".jsonl";
    ProgramResult run = RunProgram(dir, RIMEWAY_BINARY,
                                   {"sim", "--level", "2", "--bot", "--seed", std::to_string(seed),
                                    "--seconds", "60", "--until", "ONLevelEnd", "--trace", dir / name},
                                   {{"RIMEWAY_DATA_DIR", dir / ("data-" + std::to_string(seed))}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<nlohmann::json> lines;
    for (const std::string& line : Lines(ReadFile(dir / name)))
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

const nlohmann::json* FirstEvent(const std::vector<nlohmann::json>& trace, const std::string& name) {
    for (const nlohmann::json& j : trace)
        if (j["k"] == "event" && j["name"] == name) return &j;
    return nullptr;
}

struct Tally {
    int passed = 0;
    int hit = 0;
};

TEST(RaceAcceptance, TheBotGetsPastObstaclesOfEveryKindAndItsWinsReachTheSummary) {
    TempDir dir;
    std::map<std::string, Tally> kinds;
    std::set<int> multipliers;
    int wins = 0;
    for (int seed = 1; seed <= 5; ++seed) { // most of them win; a fall or a loss ends as checked below
        std::vector<nlohmann::json> trace = Race(dir, seed);
        for (const nlohmann::json& j : trace)
            if (j["k"] == "bot" && j.contains("obstacle")) {
                Tally& t = kinds[j["obstacle"].get<std::string>()];
                (j["passed"].get<bool>() ? t.passed : t.hit) += 1;
            }
        const nlohmann::json* win = FirstEvent(trace, "OnWinCondition");
        if (!win) {
            // A fall or a lost race ends the level half a second after the skater is out.
            const nlohmann::json* out = FirstEvent(trace, "OnGameOver");
            if (!out) out = FirstEvent(trace, "OnOpponentWin");
            const nlohmann::json* end = FirstEvent(trace, "ONLevelEnd");
            ASSERT_NE(out, nullptr) << "seed " << seed;
            ASSERT_NE(end, nullptr) << "seed " << seed;
            EXPECT_FALSE((*end)["args"][0].get<bool>());
            EXPECT_NEAR((*end)["t"].get<double>() - (*out)["t"].get<double>(), 0.5, 0.02);
            continue;
        }
        ++wins;
        // From the end point to the level's end, in order.
        const char* order[] = {"OnWinCondition", "OnSendCoinInfo", "OnMultiplierHit", "OnSendMultiplierInfo",
                               "OnShowSummary",  "OnAddCoin",      "ONLevelEnd"};
        long long last = -1;
        for (const char* name : order) {
            const nlohmann::json* e = FirstEvent(trace, name);
            ASSERT_NE(e, nullptr) << name << ", seed " << seed;
            EXPECT_GE((*e)["f"].get<long long>(), last) << name;
            last = (*e)["f"].get<long long>();
        }
        EXPECT_NEAR((*FirstEvent(trace, "OnShowSummary"))["t"].get<double>() -
                        (*FirstEvent(trace, "OnMultiplierHit"))["t"].get<double>(),
                    1.0, 0.02);
        EXPECT_TRUE((*FirstEvent(trace, "ONLevelEnd"))["args"][0].get<bool>());
        int coins = (*FirstEvent(trace, "OnSendCoinInfo"))["args"][0].get<int>();
        int multiplier = (*FirstEvent(trace, "OnSendMultiplierInfo"))["args"][0].get<int>();
        EXPECT_EQ((*FirstEvent(trace, "OnAddCoin"))["args"][0].get<int>(), coins * multiplier);
        multipliers.insert(multiplier);
    }
    for (const char* kind : {"stable", "moving", "tunnel", "hammer"}) {
        const Tally& t = kinds[kind];
        EXPECT_GT(t.passed + t.hit, 0) << kind << " never met";
        EXPECT_GT(t.passed, t.hit) << kind << ": " << t.passed << " passed, " << t.hit << " hit";
    }
    EXPECT_GE(wins, 3);
    EXPECT_GE(multipliers.size(), 2u); // the bot aims at different panels on different seeds
}

} // namespace
