#include "OpponentRig.h"

#include "platform/core/Content.h"
#include "track/LevelGenerator.h"
#include "track/ObstacleType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The content against the AI: the game's obstacle templates, one at a time, in the opponent's
// lane as the level generator lays them out, met by the game's opponent rig over seeded runs.
// Each template meets its own seeds. The figures per kind go to the test's output;
// RIMEWAY_BALANCE_SEEDS sets the runs per template (three by default, so the suite stays quick).

namespace {

using namespace OpponentTesting;

struct Template {
    std::string path;
    ObstacleType kind;
};

std::vector<Template> ObstacleTemplates() {
    std::vector<Template> found;
    std::filesystem::path folder = Engine::Content::PathOf("prefabs/track");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        Engine::Json j;
        std::string error;
        if (entry.path().extension() != ".json" ||
            !Engine::SceneLoader::ReadJsonFile(entry.path().string(), j, error))
            continue;
        for (const auto& c : j.value("components", Engine::Json::array()))
            if (c.value("component", c.value("type", "")) == "ObstacleParent")
                found.push_back({"prefabs/track/" + entry.path().filename().string(),
                                 *ObstacleTypeNamed(c.value("type", "stable"))});
    }
    std::sort(found.begin(), found.end(),
              [](const Template& a, const Template& b) { return a.path < b.path; });
    return found;
}

// How far past its centre a racer has to get to have passed an obstacle of `kind`.
float PassedAfter(ObstacleType kind) {
    return kind == ObstacleType::tunnel ? 20 : 4;
}

int SeedsPerTemplate() {
    const char* env = std::getenv("RIMEWAY_BALANCE_SEEDS");
    int seeds = env ? std::atoi(env) : 0;
    return seeds > 0 ? seeds : 3;
}

// One encounter: the level starts with the obstacle 30 units ahead of the racer, which sees it
// come into its sweep a second later. True when the racer comes out alive on the far side.
bool Encounter(const Template& t, uint64_t seed, float& seconds) {
    OpponentRig rig;
    rig.world.random().Seed(seed);
    rig.Frames(1);
    rig.StartLevel();
    float z = rig.RacerPosition().z + 30;
    Engine::Prefab prefab;
    std::string error;
    EXPECT_TRUE(Engine::Prefab::Load(t.path, prefab, error)) << error;
    EXPECT_NE(Engine::SceneLoader::Instantiate(rig.world, prefab, nullptr, error), nullptr) << error;
    rig.world.FindObjectOfType<ObstacleParent>()->transform().SetPosition(LevelGenerator::SlotOf(t.kind, z));
    float start = static_cast<float>(rig.world.time().time);
    for (int frame = 0; frame < 20 * 60; ++frame) {
        rig.Frames(1);
        if (rig.log.deaths > 0) return false;
        if (rig.RacerPosition().z > z + PassedAfter(t.kind)) {
            seconds = static_cast<float>(rig.world.time().time) - start;
            return true;
        }
    }
    ADD_FAILURE() << t.path << " seed " << seed << ": neither passed nor fell";
    return false;
}

TEST(OpponentBalance, TheAIPassesEveryObstacleKindInMostEncounters) {
    std::vector<Template> templates = ObstacleTemplates();
    ASSERT_FALSE(templates.empty());
    struct Tally {
        int runs = 0, passes = 0;
        float seconds = 0;
    };
    std::map<ObstacleType, Tally> byKind;
    int seeds = SeedsPerTemplate();
    for (const Template& t : templates) {
        Tally mine;
        for (int run = 0; run < seeds; ++run) {
            float seconds = 0;
            uint64_t seed =
                1000 * (1 + static_cast<uint64_t>(&t - templates.data())) + static_cast<uint64_t>(run);
            bool passed = Encounter(t, seed, seconds);
            ++mine.runs;
            mine.passes += passed ? 1 : 0;
            mine.seconds += seconds;
        }
        std::printf("%-44s %-7s passed %3d of %3d\n", t.path.c_str(), ToString(t.kind), mine.passes,
                    mine.runs);
        Tally& kind = byKind[t.kind];
        kind.runs += mine.runs;
        kind.passes += mine.passes;
        kind.seconds += mine.seconds;
    }
    for (auto& [kind, tally] : byKind) {
        float rate = static_cast<float>(tally.passes) / static_cast<float>(tally.runs);
        std::printf("%-7s passed %3d of %3d (%3.0f%%), %.2f s from start to clear on a pass\n",
                    ToString(kind), tally.passes, tally.runs, 100 * rate,
                    tally.passes ? tally.seconds / static_cast<float>(tally.passes) : 0.0f);
        EXPECT_GT(rate, 0.5f) << ToString(kind);
    }
    EXPECT_EQ(byKind.size(), 4u) << "every kind has a template";
}

} // namespace
