// The opponent riding a course alone, with the player's racer out of its way: on a level that
// holds every obstacle kind it rides from the start to the end point, and the run ends there.
#include "ProgramRun.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

TEST(SoloRideAcceptance, TheOpponentAloneFinishesALevelWithEveryObstacleKind) {
    TempDir dir;
    // The course of the fifth level holds stable, moving, tunnel and hammer obstacles.
    nlohmann::json scene =
        nlohmann::json::parse(ReadFile(std::string(RIMEWAY_CONTENT_DIR) + "/scenes/level05.json"));
    std::set<std::string> kinds;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("component", "") == "ObstacleParent") kinds.insert(c.value("type", ""));
        for (const auto& child : o.value("children", nlohmann::json::array()))
            walk(child);
    };
    for (const auto& o : scene["objects"])
        walk(o);
    EXPECT_EQ(kinds, (std::set<std::string>{"stable", "moving", "tunnel", "hammer"}));

    ProgramResult run = RunProgram(dir, RIMEWAY_BINARY,
                                   {"sim", "--level", "5", "--bot", "--solo", "--seed", "2", "--seconds",
                                    "200", "--trace", dir / "trace.jsonl"},
                                   {{"RIMEWAY_DATA_DIR", dir / "data"}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    int wins = 0, deaths = 0, playerEnds = 0;
    double lastTime = 0, winTime = -1;
    for (const std::string& line : Lines(ReadFile(dir / "trace.jsonl"))) {
        nlohmann::json j = nlohmann::json::parse(line);
        lastTime = j["t"].get<double>();
        if (j["k"] != "event") continue;
        std::string name = j["name"];
        if (name == "OnOpponentWin") {
            ++wins;
            winTime = lastTime;
        }
        deaths += name == "OnOpponentDeath";
        playerEnds += name == "OnWinCondition" || name == "OnGameOver";
    }
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(playerEnds, 0) << "the player's racer touched something";
    EXPECT_NEAR(lastTime, winTime, 0.05) << "the run ends with the opponent's ride";
}

} // namespace
