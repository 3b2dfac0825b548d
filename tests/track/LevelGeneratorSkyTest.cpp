// The skybox the level generator picks when a level is created.
#include "LevelGeneratorTesting.h"
#include "platform/render/Material.h"
#include "platform/render/SceneEnvironment.h"

#include <gtest/gtest.h>

#include <string>

using namespace GeneratorTesting;

namespace {

// A world without a scene environment and one whose environment has no skybox both give "none", so
// callers need no null check.
std::string ChosenSky(World& world) {
    Engine::SceneEnvironment* environment = Engine::SceneEnvironment::Find(world);
    return environment && environment->skybox ? environment->skybox->name : "none";
}

// With four skyboxes the last index, 3, is never drawn, and the stored index is left out too. A
// stored 1 leaves 0 and 2; nothing stored counts as 0 and leaves 1 and 2.
TEST_F(LevelGeneratorTest, SkyboxIsNeverTheLastNorTheStoredOneAndIsStored) {
    for (int stored : {-1, 0, 1, 2}) { // -1: nothing stored yet, which reads as 0
        for (uint64_t seed = 1; seed <= 25; ++seed) {
            // Each pass stores its own choice, so the store is emptied first or the next seed
            // would start from that.
            prefs().DeleteAll();
            if (stored >= 0) prefs().SetInt("Skybox", stored);
            World world;
            // The choice is made while the scene loads, so seeding after Load would have no effect
            // on it.
            world.random().Seed(seed);
            Load(world, Scene({}));
            ASSERT_TRUE(prefs().HasKey("Skybox"));
            int chosen = prefs().GetInt("Skybox");
            EXPECT_NE(chosen, 3) << "the last of four skyboxes";
            EXPECT_NE(chosen, std::max(stored, 0)) << "seed " << seed;
            EXPECT_EQ(ChosenSky(world), "Sky" + std::to_string(chosen));
        }
    }
}

TEST_F(LevelGeneratorTest, SuccessiveLevelsNeverShareASkybox) {
    int previous = 0;
    std::map<int, int> uses;
    // The store is deliberately not cleared here: each load has to avoid what the load before it
    // stored.
    for (uint64_t level = 1; level <= 40; ++level) {
        World world;
        world.random().Seed(level);
        Load(world, Scene({{"skyboxes", Skies(5)}}));
        int chosen = prefs().GetInt("Skybox");
        EXPECT_NE(chosen, previous) << "level " << level;
        ++uses[chosen];
        previous = chosen;
    }
    EXPECT_EQ(uses.size(), 4u) << "every skybox but the last is used";
}

struct ShortListCase {
    const char* name;
    int skyboxes;
    int stored;
    const char* expected; // the sky chosen, or "none"
    friend void PrintTo(const ShortListCase& c, std::ostream* os) { *os << c.name; }
};

class ShortSkyListTest : public LevelGeneratorTest, public ::testing::WithParamInterface<ShortListCase> {};

// Leaving out the last of two skyboxes leaves only index 0, which must then be used even when it
// is the stored one. A single skybox is used although it is also the last.
TEST_P(ShortSkyListTest, PickEndsAndRepeatsWhenNothingElseIsLeft) {
    prefs().SetInt("Skybox", GetParam().stored);
    World world;
    Load(world, Scene({{"skyboxes", Skies(GetParam().skyboxes)}}));
    EXPECT_EQ(ChosenSky(world), GetParam().expected);
    if (GetParam().skyboxes == 0) {
        EXPECT_EQ(prefs().GetInt("Skybox"), GetParam().stored) << "nothing chosen, nothing stored";
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, ShortSkyListTest,
                         ::testing::Values(ShortListCase{"TwoWithTheFirstStored", 2, 0, "Sky0"},
                                           ShortListCase{"TwoWithTheSecondStored", 2, 1, "Sky0"},
                                           ShortListCase{"One", 1, 0, "Sky0"},
                                           ShortListCase{"None", 0, 2, "none"}),
                         [](const auto& info) { return info.param.name; });

} // namespace
