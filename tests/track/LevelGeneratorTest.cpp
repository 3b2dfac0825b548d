// The courses the level generator lays out and the limits it keeps.
#include "LevelGeneratorTesting.h"
#include "track/ContentValidator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace GeneratorTesting;

namespace {

// Only one template in five is stable, so an unconstrained first draw would hardly be stable for
// 30 seeds running. The caps of 9 exceed the 6 slots, so no cap can be what forces the stable one.
TEST_F(LevelGeneratorTest, FirstSlotIsStableWhateverTheDrawOrder) {
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        World world;
        // Mostly other kinds, with room under every cap.
        LevelGenerator& g =
            Load(world, Scene({{"obstacles",
                                {"prefabs/moving.json", "prefabs/tunnel.json", "prefabs/hammer.json",
                                 "prefabs/moving.json", "prefabs/stable.json"}},
                               {"movingObstacleCount", 9},
                               {"tunnelObstacleCount", 9},
                               {"hammerObstacleCount", 9}}));
        Place(world, g, seed);
        std::vector<Object*> obstacles = Group(g, 0);
        ASSERT_EQ(obstacles.size(), 6u);
        EXPECT_EQ(KindOf(*obstacles[0]), ObstacleType::stable) << "seed " << seed;
    }
}

struct CapCase {
    const char* name;
    // The settings key whose zero is replaced by `cap`, which must belong to the same kind as
    // `capped` and `kind`.
    const char* capField;
    const char* capped; // the template of the capped kind
    ObstacleType kind;
    int cap;
    friend void PrintTo(const CapCase& c, std::ostream* os) { *os << c.name; }
};

class CapTest : public LevelGeneratorTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(CapTest, CapHoldsHoweverOftenTheKindIsDrawn) {
    const CapCase& c = GetParam();
    // Four draws in five are of the capped kind; the other kinds are never placed.
    Json settings = {{"obstacles", {c.capped, c.capped, c.capped, c.capped, "prefabs/stable.json"}},
                     {"movingObstacleCount", 0},
                     {"tunnelObstacleCount", 0},
                     {"hammerObstacleCount", 0},
                     {"totalObstacleCount", 12}};
    // Written after the three zeros so that only the kind under test gets its limit; the two
    // others stay at 0.
    settings[c.capField] = c.cap;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        World world;
        LevelGenerator& g = Load(world, Scene(settings));
        Place(world, g, seed);
        std::vector<Object*> obstacles = Group(g, 0);
        ASSERT_EQ(obstacles.size(), 12u);
        int count = 0;
        for (Object* o : obstacles)
            count += KindOf(*o) == c.kind;
        // Equality checks both sides: the cap is not exceeded, and it is actually reached. With
        // three hammers allowed in twelve slots, the other nine fall to the stable template.
        EXPECT_EQ(count, c.cap) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CapTest,
                         ::testing::Values(CapCase{"NoMoving", "movingObstacleCount", "prefabs/moving.json",
                                                   ObstacleType::moving, 0},
                                           CapCase{"OneTunnel", "tunnelObstacleCount", "prefabs/tunnel.json",
                                                   ObstacleType::tunnel, 1},
                                           CapCase{"ThreeHammers", "hammerObstacleCount",
                                                   "prefabs/hammer.json", ObstacleType::hammer, 3}),
                         [](const auto& info) { return info.param.name; });

// Three obstacles start at 0 - 20 * 3 = -60 and advance by 40. Each is followed by a pair of
// stacks 20 further on, at -40, 0 and 40, one in either lane.
TEST_F(LevelGeneratorTest, OrdinaryCourseFollowsTheSlotTable) {
    World world;
    LevelGenerator& g = Load(world, Scene({{"totalObstacleCount", 3}}));
    Place(world, g, 1);
    std::vector<Object*> obstacles = Group(g, 0);
    std::vector<Object*> stacks = Group(g, 1);
    ASSERT_EQ(obstacles.size(), 3u);
    ASSERT_EQ(stacks.size(), 6u);
    const float slot[] = {-60, -20, 20}; // centred on the generator, 40 apart
    for (int i = 0; i < 3; ++i) {
        ExpectAt(*obstacles[i], {-3, 3, slot[i]});
        ExpectAt(*stacks[2 * i], {0, 1, slot[i] + 20});
        ExpectAt(*stacks[2 * i + 1], {-7, 1, slot[i] + 20});
    }
    // Children 0 and 1 are the two groups and the platform follows as child 2, an order that other
    // tests here index by.
    ASSERT_EQ(g.transform().childCount(), 3);
    ExpectAt(g.transform().GetChild(2)->object(), {-3, -1.6f, 60}); // generator z + 20 per obstacle
    EXPECT_EQ(g.transform().GetChild(2)->object().name, "EndingPlatform");
}

// Only z is taken from the generator; the expected x and y are the same constants as on a course
// at the origin, although this generator stands at x 5 and y 2.
TEST_F(LevelGeneratorTest, MixedCourseFollowsTheSlotTableFromTheGeneratorsWorldZ) {
    const Vec3 at{5, 2, 100};
    const Json settings = {
        {"obstacles",
         {"prefabs/stable.json", "prefabs/moving.json", "prefabs/tunnel.json", "prefabs/hammer.json"}},
        {"coinStacks", {"prefabs/coins.json", "prefabs/coins_row.json", "prefabs/boost.json"}},
        {"totalObstacleCount", 8},
        {"tunnelObstacleCount", 3}};
    // Gathered over all seeds so that the check at the end can tell whether every branch of the
    // table was really exercised.
    std::map<ObstacleType, int> seen;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        World world;
        LevelGenerator& g = Load(world, Scene(settings, at));
        Place(world, g, seed);
        std::vector<Object*> obstacles = Group(g, 0);
        std::vector<Object*> stacks = Group(g, 1);
        ASSERT_EQ(obstacles.size(), 8u);
        ASSERT_EQ(stacks.size(), 16u);
        // The course starts 20 before the generator for each obstacle, whatever the kinds turn out
        // to be: 100 - 160 = -60 here. Tunnels therefore lengthen it only at the far end.
        float z = at.z - 20 * 8;
        for (size_t i = 0; i < obstacles.size(); ++i) {
            ObstacleType kind = KindOf(*obstacles[i]);
            ++seen[kind];
            bool tunnel = kind == ObstacleType::tunnel;
            float y = tunnel ? -3.0f : kind == ObstacleType::hammer ? -0.7f : 3.0f;
            // A tunnel whose slot starts at -20 stands at 10, has its stacks at 60 and hands on 80
            // as the next start. Any other kind in that slot stands at -20, has its stacks at 0
            // and hands on 20.
            float stackZ = tunnel ? z + 80 : z + 20;
            ExpectAt(*obstacles[i], {-3, y, tunnel ? z + 30 : z});
            ExpectAt(*stacks[2 * i], {0, 1, stackZ});
            ExpectAt(*stacks[2 * i + 1], {-7, 1, stackZ});
            EXPECT_EQ(stacks[2 * i]->name, stacks[2 * i + 1]->name) << "both lanes get the same variant";
            EXPECT_EQ(obstacles[i]->transform().rotation(), Quat::Identity());
            z += tunnel ? 100 : 40;
        }
        // After the loop z is the start of the slot that would come next. Eight obstacles without
        // a tunnel put the platform at -60 + 320 = 260, and each tunnel adds another 60.
        ExpectAt(g.transform().GetChild(2)->object(), {-3, -1.6f, z});
    }
    for (ObstacleType kind :
         {ObstacleType::stable, ObstacleType::moving, ObstacleType::tunnel, ObstacleType::hammer})
        EXPECT_GT(seen[kind], 0) << "the seeds never placed a " << ToString(kind);
}

// The budget counts slots, not stacks, because both lanes get the same variant. A budget of 2
// allows 4 boost stacks out of 20, although three of the four variants offered are boosts.
TEST_F(LevelGeneratorTest, BoostBudgetCapsPairsOfBoostStacks) {
    for (int budget : {0, 2}) {
        for (uint64_t seed = 1; seed <= 5; ++seed) {
            World world;
            LevelGenerator& g = Load(world, Scene({{"coinStacks",
                                                    {"prefabs/boost.json", "prefabs/boost.json",
                                                     "prefabs/boost.json", "prefabs/coins.json"}},
                                                   {"totalObstacleCount", 10},
                                                   {"totalBoostCount", budget}}));
            Place(world, g, seed);
            int boostStacks = 0;
            for (Object* stack : Group(g, 1))
                boostStacks += stack->name == "Boost";
            EXPECT_EQ(boostStacks, 2 * budget) << "budget " << budget << ", seed " << seed;
            // The generator's own count must agree with what stands on the track, and it too
            // counts a pair as one.
            EXPECT_EQ(g.currentBoostCount, budget);
        }
    }
}

// An empty course is valid and not an error. With no slots there is no offset before the
// generator, so the platform lands exactly on its z.
TEST_F(LevelGeneratorTest, ZeroObstaclesPutsOnlyThePlatformAtTheGeneratorsZ) {
    World world;
    LevelGenerator& g = Load(world, Scene({{"totalObstacleCount", 0}}, {1, 2, 37}));
    Place(world, g, 1);
    EXPECT_TRUE(Group(g, 0).empty());
    EXPECT_TRUE(Group(g, 1).empty());
    ASSERT_EQ(g.transform().childCount(), 3);
    ExpectAt(g.transform().GetChild(2)->object(), {-3, -1.6f, 37});
}

TEST_F(LevelGeneratorTest, ClearRemovesWhatPlaceObstaclesMade) {
    World world;
    LevelGenerator& g = Load(world, Scene({}));
    Place(world, g, 3);
    ASSERT_FALSE(Group(g, 0).empty());
    std::string error;
    ASSERT_TRUE(g.ClearObstacles(error)) << error;
    // Until that frame has run, the destroyed objects still hang in the groups and would be
    // counted. A length of 0 lets the destruction happen without advancing time.
    world.Frame(0); // destruction happens at the end of a frame
    EXPECT_TRUE(Group(g, 0).empty());
    EXPECT_TRUE(Group(g, 1).empty());
    // The ending platform must go as well, while the two group objects stay so that a course can
    // be placed again.
    ASSERT_EQ(g.transform().childCount(), 2);
    EXPECT_EQ(g.transform().GetChild(0)->object().name, "Obstacles");
    EXPECT_EQ(g.transform().GetChild(1)->object().name, "Interactables");
}

TEST_F(LevelGeneratorTest, FixedSeedGivesTheSameCourse) {
    // Builds a new world on each call, so nothing placed earlier can leak into the comparison, and
    // returns the generator with its whole subtree as JSON.
    auto course = [&](uint64_t seed) {
        World world;
        LevelGenerator& g = Load(world, Scene({{"obstacles",
                                                {"prefabs/stable.json", "prefabs/moving.json",
                                                 "prefabs/tunnel.json", "prefabs/hammer.json"}},
                                               {"coinStacks", {"prefabs/coins.json", "prefabs/boost.json"}},
                                               {"totalObstacleCount", 10}}));
        Place(world, g, seed);
        return Engine::SceneLoader::SaveObject(g.object(), Engine::SaveContext{});
    };
    EXPECT_EQ(course(7), course(7));
    // Without this check a generator that ignored its seed would pass the line above.
    EXPECT_NE(course(7), course(8));
}

struct RefusalCase {
    const char* name;
    Json settings;
    // A part of the message, looked for both in the validator's breach and in the error from
    // PlaceObstacles, so the two have to word the fault alike.
    const char* expected;
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class RefusalTest : public LevelGeneratorTest, public ::testing::WithParamInterface<RefusalCase> {};

// Each case breaks a single limit and must give exactly one breach, placed at the generator
// itself. PlaceObstacles has to refuse before it creates anything, so the groups stay empty and no
// platform appears as a third child.
TEST_P(RefusalTest, BrokenLimitsAreReportedAndPlaceNothing) {
    World world;
    LevelGenerator& g = Load(world, Scene(GetParam().settings));
    ContentReport report;
    ContentValidator::ValidateWorld(world, report);
    ASSERT_EQ(report.breaches().size(), 1u) << report.Summary();
    EXPECT_EQ(report.breaches()[0].objectPath, "Track");
    EXPECT_NE(report.breaches()[0].what.find(GetParam().expected), std::string::npos) << report.Summary();

    std::string error;
    EXPECT_FALSE(g.PlaceObstacles(error));
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    EXPECT_TRUE(Group(g, 0).empty());
    EXPECT_TRUE(Group(g, 1).empty());
    EXPECT_EQ(g.transform().childCount(), 2);
}

// Where one entry is at fault, a good one stands at index 0. It keeps the list from also breaking
// the rule about a stable template or a variant without a boost, which would add a second breach,
// and it proves that the message names the right index.
INSTANTIATE_TEST_SUITE_P(
    Content, RefusalTest,
    ::testing::Values(
        RefusalCase{"NoStableObstacle",
                    {{"obstacles", {"prefabs/moving.json", "prefabs/tunnel.json"}}},
                    "obstacles holds no stable template"},
        RefusalCase{"OnlyBoostStacks",
                    {{"coinStacks", {"prefabs/boost.json"}}},
                    "coinStacks holds no variant without a boost"},
        RefusalCase{"TwoSkyboxes", {{"skyboxes", Skies(2)}}, "skyboxes holds 2 entries"},
        RefusalCase{"NoObstacles", {{"obstacles", Json::array()}}, "obstacles is empty"},
        RefusalCase{"NoCoinStacks", {{"coinStacks", Json::array()}}, "coinStacks is empty"},
        RefusalCase{
            "UnsetTemplate", {{"obstacles", {"prefabs/stable.json", nullptr}}}, "obstacles[1] is not set"},
        RefusalCase{"ObstacleWithoutParent",
                    {{"obstacles", {"prefabs/stable.json", "prefabs/bare.json"}}},
                    "obstacles[1]: template 'prefabs/bare.json' has no ObstacleParent at its root"},
        RefusalCase{"StackWithoutCoinStack",
                    {{"coinStacks", {"prefabs/coins.json", "prefabs/stable.json"}}},
                    "coinStacks[1]: template 'prefabs/stable.json' has no CoinStack at its root"},
        RefusalCase{"TemplateThatDoesNotBuild",
                    {{"obstacles", {"prefabs/stable.json", "prefabs/broken.json"}}},
                    "obstacles[1]: template 'prefabs/broken.json' does not build"},
        RefusalCase{"NoPlatform", {{"endingPlatform", nullptr}}, "endingPlatform is not set"},
        RefusalCase{
            "NegativeBudget", {{"totalBoostCount", -1}}, "totalBoostCount is -1; it must be 0 or more"}),
    [](const auto& info) { return info.param.name; });

TEST_F(LevelGeneratorTest, GeneratorWithoutItsGroupsIsRefused) {
    World world;
    // The third argument replaces the usual pair of groups, leaving Obstacles alone as child 0.
    LevelGenerator& g = Load(world, Scene({}, {}, Json::array({{{"name", "Obstacles"}}})));
    ContentReport report;
    ContentValidator::ValidateWorld(world, report);
    ASSERT_EQ(report.breaches().size(), 1u) << report.Summary();
    EXPECT_NE(report.breaches()[0].what.find("coin-stack group as child 1, but has 1 child"),
              std::string::npos);
    std::string error;
    EXPECT_FALSE(g.PlaceObstacles(error));
    // Clearing needs both groups as much as placing does. Neither call may make up for the missing
    // one, so the child count stays at 1.
    EXPECT_FALSE(g.ClearObstacles(error));
    EXPECT_EQ(g.transform().childCount(), 1);
}

// Two separate faults must both be named, so validation cannot stop at the first. The reference
// points to child 1 instead of child 0, and a wall in the first group makes this a course although
// no platform follows the groups.
TEST_F(LevelGeneratorTest, ValidateNamesACourseWithoutPlatformAndGroupsOutOfOrder) {
    World world;
    Json children = Json::array(
        {{{"name", "Obstacles"}, {"children", {{{"name", "Wall"}}}}}, {{"name", "Interactables"}}});
    Load(world, Scene({{"obstacleParent", {{"ref", "Track/Interactables"}}}}, {}, children));
    ContentReport report;
    ContentValidator::ValidateWorld(world, report);
    ASSERT_EQ(report.breaches().size(), 2u) << report.Summary();
    EXPECT_EQ(report.breaches()[0].what,
              "obstacleParent is 'Track/Interactables', not child 0 'Track/Obstacles'");
    EXPECT_EQ(report.breaches()[1].what, "holds a course but no ending platform at child 2");
}

// Uses all four kinds because a course of four stable obstacles would breach the limit of two in a
// row and the report would not be empty.
TEST_F(LevelGeneratorTest, PlacedCourseValidatesAndSavesItsGroups) {
    World world;
    LevelGenerator& g = Load(
        world,
        Scene({{"obstacles",
                {"prefabs/stable.json", "prefabs/moving.json", "prefabs/tunnel.json", "prefabs/hammer.json"}},
               {"totalObstacleCount", 4}}));
    Place(world, g, 1);
    ContentReport report;
    ContentValidator::ValidateWorld(world, report);
    EXPECT_TRUE(report.empty()) << report.Summary();
    Json saved = Engine::SceneLoader::SaveObject(g.object(), Engine::SaveContext{});
    // The groups are saved as references by path from the top of the scene, not as copies of their
    // contents.
    EXPECT_EQ(saved["components"][0]["obstacleParent"], (Json{{"ref", "Track/Obstacles"}}));
    EXPECT_EQ(saved["components"][0]["interactableParent"], (Json{{"ref", "Track/Interactables"}}));
}

// The default templates give three stable obstacles here. Placement still succeeds, and it is the
// validator that objects, naming the group rather than the generator and counting obstacles from
// 1.
TEST_F(LevelGeneratorTest, ValidateNamesAThirdObstacleOfOneKindInARow) {
    World world;
    LevelGenerator& g = Load(world, Scene({{"totalObstacleCount", 3}}));
    Place(world, g, 1);
    ContentReport report;
    ContentValidator::ValidateWorld(world, report);
    ASSERT_EQ(report.breaches().size(), 1u) << report.Summary();
    EXPECT_EQ(report.breaches()[0].objectPath, "Track/Obstacles");
    EXPECT_EQ(report.breaches()[0].what, "obstacles 1 to 3 are all stable: at most 2 of a kind in a row");
}

} // namespace
