/*
 * Tests how the opponent's road chooses its slope, grows and stops. One part calls CheckObstacles
 * or the static SteerPast directly and compares the answer with a table; the other runs whole
 * frames and measures how far the front moves per physics step. Tests of the height table switch
 * lookAhead off first, since the look-ahead would otherwise answer. Growth begins with the level
 * start event, and a boost, an end event or the opponent's death then changes or stops it. The
 * last test gives the road's validator good and bad settings.
 */
#include "OpponentRig.h"
#include "track/ContentValidator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace OpponentTesting;

// One row of the AI's table: the racer's height, the obstacle's, and the answer in and out of a
// boost.
struct TableCase {
    const char* name;
    float racer;
    float obstacle;
    float boosted;
    float unboosted;
};

class CheckObstaclesTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(CheckObstaclesTable, SetsAxisFromTheHeightsOfTheRacerAndTheObstacleAhead) {
    const TableCase& c = GetParam();
    for (bool boost : {false, true}) {
        OpponentRig rig;
        rig.road->lookAhead = false; // the height table's answers
        // One frame lets the components start before the racer is moved and the road is asked.
        rig.Frames(1);
        if (boost) rig.road->OnSpeedBoost(true);
        Vec3 p = rig.RacerPosition();
        rig.racer->transform().SetPosition({p.x, c.racer, p.z});
        rig.AddObstacle(10, c.obstacle);
        rig.road->CheckObstacles();
        EXPECT_FLOAT_EQ(rig.road->axis, boost ? c.boosted : c.unboosted)
            << c.name << (boost ? " boosted" : "");
        // A sighting puts both timers back to zero, which is what starts the level second
        // afterwards and holds off the random slopes.
        EXPECT_EQ(rig.road->sinceSighting(), 0);
        EXPECT_EQ(rig.road->sinceDrift(), 0);
    }
}

// The rows sit on the edges of the rule. Without a boost a higher obstacle gives 0.4 at racer
// height 1 but already -0.4 at 2; an obstacle level with the racer is answered like a higher one.
// For a lower obstacle, height 6 still climbs and 7 descends, so the change lies above 6.
INSTANTIATE_TEST_SUITE_P(Rows, CheckObstaclesTable,
                         ::testing::Values(TableCase{"AboveALowRacer", 1, 2, 0.8f, 0.4f},
                                           TableCase{"AboveARacerAtTwo", 2, 2.5f, 0.8f, -0.4f},
                                           TableCase{"AboveAHighRacer", 3, 4, 0.8f, -0.4f},
                                           TableCase{"LevelWithTheRacer", 3, 3, 0.8f, -0.4f},
                                           TableCase{"BelowARacerOverSix", 7, 6, -0.8f, -0.4f},
                                           TableCase{"BelowARacerAtSix", 6, 5, 0.8f, 0.4f},
                                           TableCase{"BelowAMiddleRacer", 3, 2, 0.8f, 0.4f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckObstacles, SeesOnlyTheObstacleLayerAndOnlyWithinEighteenUnits) {
    OpponentRig rig;
    rig.road->lookAhead = false; // the height table's answers
    rig.Frames(1);
    Engine::Object& far = rig.AddObstacle(21, rig.RacerPosition().y + 1);
    Engine::Object& other = rig.AddObstacle(8, rig.RacerPosition().y + 1);
    // At 8 ahead it is well in range; the layer alone keeps it out of sight.
    other.layer = 0;
    rig.road->CheckObstacles();
    EXPECT_EQ(rig.road->axis, 0);
    EXPECT_GT(rig.road->sinceSighting(), 0);
    far.transform().Translate({0, 0, -4}); // now 17 ahead: within the sweep and its box
    rig.road->CheckObstacles();
    EXPECT_NE(rig.road->axis, 0);
}

TEST(CheckObstacles, RunsLevelForASecondAfterTheBoxEmptiesThenDrawsASlopeEveryHalfSecond) {
    OpponentRig rig;
    rig.road->lookAhead = false; // the height table's answers
    rig.Frames(1);
    Engine::Object& bar = rig.AddObstacle(10, rig.RacerPosition().y + 1);
    rig.Frames(1);
    EXPECT_NE(rig.road->axis, 0);
    rig.world.Destroy(bar.transform().parent()->object());
    rig.Frames(1); // the destruction lands at the end of this frame

    int draws = 0;
    float sinceDrift = 0, axis = rig.road->axis;
    // 360 frames, of which about the first 60 are the level second. The rest, 300 frames at
    // roughly 31 a draw, gives 9 or so, hence the bounds of 8 and 10 below.
    for (int frame = 0; frame < 6 * 60; ++frame) {
        rig.Frames(1);
        float cooldown = rig.road->sinceSighting();
        if (cooldown < 1) {
            EXPECT_EQ(rig.road->axis, 0) << "frame " << frame;
            EXPECT_EQ(rig.road->sinceDrift(), 0);
            axis = 0;
            continue;
        }
        if (rig.road->sinceDrift() == 0) { // a draw in this frame
            ++draws;
            // sinceDrift still holds the previous frame's value: it had not passed half a second,
            // and one frame more does, so the draw falls in the first frame beyond the limit.
            EXPECT_GT(sinceDrift + kFrame, 0.5f) << "frame " << frame;
            EXPECT_LE(sinceDrift, 0.5f) << "frame " << frame;
            EXPECT_GE(rig.road->axis, -0.3f);
            EXPECT_LE(rig.road->axis, 0.3f);
        } else {
            EXPECT_EQ(rig.road->axis, axis) << "held between draws, frame " << frame;
        }
        sinceDrift = rig.road->sinceDrift();
        axis = rig.road->axis;
    }
    EXPECT_GE(draws, 8);
    EXPECT_LE(draws, 10);
}

// The look-ahead's answer: steer the front to the side of the obstacle's span that leaves the
// racer room (the one picked at first sight while it still does), hold it there once there, and
// never beyond the limit.
struct PastCase {
    const char* name;
    // low and high bound the obstacle, and slope is the climb per step. In these cases the front
    // lies 0.8 below the racer, as 3.1 does for 3.9.
    float low, high, racer, front, slope, limit;
    float expected;
    // 0 means no side picked yet, 1 means above was picked at first sight.
    int side = 0;
};

class SteerPastCases : public ::testing::TestWithParam<PastCase> {};

// The answer is gain times distance, less damping, clamped to the limit. Near the side: the front
// at 1.6 has to reach 1.4, so 0.5 * -0.2 = -0.1. Damping alone: slope 0.02 gives -6 * 0.02 =
// -0.12. Under a wall from 4.4 up the front has to reach 4.4 - 2.2 = 2.2, so from 6 it is 0.5 *
// -3.8 = -1.9, cut to -0.4, or to -0.8 with the boosted limit.
TEST_P(SteerPastCases, SteersTheFrontToTheFreeSide) {
    const PastCase& c = GetParam();
    EXPECT_NEAR(OpponentRoadHandler::SteerPast(c.low, c.high, c.racer, c.front, c.slope, c.limit, c.side),
                c.expected, 1e-4f)
        << c.name;
}

// A roof at 3.6 to 4.4 passes below at racer height 2.2 or lower (front 1.4) and above at 5.8
// or higher (front 5); the gain is 0.5 per unit the front is off, the damping 6 per unit of
// climb per step.
INSTANTIATE_TEST_SUITE_P(
    Cases, SteerPastCases,
    ::testing::Values(PastCase{"DucksUnderFromJustBelowTheMiddle", 3.6f, 4.4f, 3.9f, 3.1f, 0, 0.4f, -0.4f},
                      PastCase{"ClimbsOverFromJustAboveTheMiddle", 3.6f, 4.4f, 4.1f, 3.3f, 0, 0.4f, 0.4f},
                      PastCase{"HoldsWhereItIsClearBelow", 3.6f, 4.4f, 1.8f, 1.0f, 0, 0.4f, 0},
                      PastCase{"DampsItsOwnClimbWhereItIsClear", 3.6f, 4.4f, 1.8f, 1.0f, 0.02f, 0.4f, -0.12f},
                      PastCase{"NearTheSideItCorrectsInProportion", 3.6f, 4.4f, 2.4f, 1.6f, 0, 0.4f, -0.1f},
                      PastCase{"KeepsThePickedSideAcrossTheMiddle", 3.6f, 4.4f, 3.9f, 3.1f, 0, 0.4f, 0.4f, 1},
                      PastCase{"LeavesAPickedSideWithNoRoom", 4.4f, 10, 6.8f, 6, 0, 0.4f, -0.4f, 1},
                      PastCase{"OverAHurdleFromBelowIt", 1.2f, 2.2f, 1.8f, 1.0f, 0, 0.4f, 0.4f},
                      PastCase{"UnderAHangingWallFromHigh", 4.4f, 10, 6.8f, 6, 0, 0.4f, -0.4f},
                      PastCase{"ABoostSteersHarder", 4.4f, 10, 6.8f, 6, 0, 0.8f, -0.8f},
                      PastCase{"NoWayPastGoesToTheFarEdge", 1, 7, 2, 1.2f, 0, 0.4f, -0.4f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpponentRoad, WaitsForTheLevelStartThenSignalsItsRestSpacingOfPoint245EachStep) {
    OpponentRig rig;
    Vec3 front = rig.Front();
    rig.Frames(30);
    EXPECT_FALSE(rig.road->growing());
    EXPECT_EQ(rig.Front(), front);
    EXPECT_EQ(rig.visualizer->speed(), 0);
    rig.StartLevel();
    EXPECT_EQ(rig.visualizer->speed(), 3);
    for (int frame = 0; frame < 20; ++frame) { // the AI runs level for its first second
        Vec3 before = rig.Front();
        // Counts the physics steps that fall in this frame, as the road grows per step and not per
        // frame.
        long steps = rig.world.time().physicsStepCount;
        rig.Frames(1);
        int grown = static_cast<int>(rig.world.time().physicsStepCount - steps);
        EXPECT_EQ(rig.road->spacing(), OpponentRoadHandler::kRestSpacing);
        EXPECT_NEAR(rig.Front().z - before.z, 0.245f * static_cast<float>(grown), 1e-4f);
        if (grown == 0) continue; // a 1/60 s frame runs no physics step one time in six
        // 0.245 per step times 50 steps per second.
        EXPECT_FLOAT_EQ(rig.controller->targetSpeed, 12.25f);
        EXPECT_FLOAT_EQ(rig.animator->speed, 0.98f);
    }
}

TEST(OpponentRoad, ABoostHoldsTheSpacingAtExactlyPoint37WhateverTheAxis) {
    OpponentRig rig;
    rig.road->lookAhead = false;        // the height table's answers
    rig.controller->boostIncrement = 3; // a full timer: the boost outlasts the test
    rig.Frames(1);
    rig.StartLevel();
    rig.Frames(10);
    // An obstacle one unit above the racer makes the boosted table answer 0.8, so the spacing is
    // tested while the road does slope.
    Engine::Object& bar = rig.AddObstacle(12, rig.RacerPosition().y + 1);
    rig.road->OnSpeedBoost(true);
    EXPECT_FLOAT_EQ(rig.controller->targetSpeed, 18.5f);
    EXPECT_FLOAT_EQ(rig.visualizer->speed(), 4.44f);
    for (int frame = 0; frame < 90; ++frame) {
        bar.transform().SetPosition(rig.RacerPosition() + Vec3{0, 1, 12}); // always ahead, never met
        Vec3 before = rig.Front();
        long steps = rig.world.time().physicsStepCount;
        rig.Frames(1);
        int grown = static_cast<int>(rig.world.time().physicsStepCount - steps);
        ASSERT_TRUE(rig.road->boosted());
        EXPECT_FLOAT_EQ(rig.road->axis, 0.8f);
        EXPECT_EQ(rig.road->spacing(), OpponentRoadHandler::kBoostSpacing) << "frame " << frame;
        EXPECT_NEAR(rig.Front().z - before.z, 0.37f * static_cast<float>(grown), 1e-4f);
    }
    EXPECT_GT(rig.road->slope(), 0); // the table still shapes the slope
}

struct StopCase {
    const char* event;
    bool growsOn;
};

class OpponentRoadStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(OpponentRoadStops, AGameOverOrThePlayersWinStopsItButTheOpponentsWinDoesNot) {
    const StopCase& c = GetParam();
    OpponentRig rig;
    rig.Frames(1);
    rig.StartLevel();
    rig.Frames(10);
    std::string event = c.event;
    // A name that matches none of the three raises nothing, so a new StopCase also needs its line
    // here.
    if (event == "OnGameOver") rig.bus().ONOnGameOver();
    if (event == "OnWinCondition") rig.bus().ONOnWinCondition();
    if (event == "OnOpponentWin") rig.bus().ONOnOpponentWin();
    Vec3 front = rig.Front();
    rig.Frames(20);
    EXPECT_EQ(rig.road->growing(), c.growsOn);
    if (c.growsOn) {
        // 20 frames are a third of a second, 16 or 17 steps of 0.245, so a road that still grows
        // gains almost 4.
        EXPECT_GT(rig.Front().z, front.z + 3);
    } else {
        EXPECT_EQ(rig.Front(), front);
    }
    EXPECT_EQ(rig.visualizer->speed(), 3) << "a stop leaves the scroll running";
}

INSTANTIATE_TEST_SUITE_P(Events, OpponentRoadStops,
                         ::testing::Values(StopCase{"OnGameOver", false}, StopCase{"OnWinCondition", false},
                                           StopCase{"OnOpponentWin", true}),
                         [](const auto& info) { return std::string(info.param.event); });

TEST(OpponentRoad, AfterTheDeathNoPointsAreAddedAndTwoSecondsLaterRoadAndBodyAreGone) {
    OpponentRig rig;
    rig.Frames(1);
    rig.StartLevel();
    rig.Frames(20);
    rig.AddObstacle(0, rig.RacerPosition().y, {2, 2, 1});
    rig.Frames(2);
    ASSERT_EQ(rig.log.deaths, 1);
    EXPECT_FALSE(rig.road->growing());
    EXPECT_EQ(rig.visualizer->speed(), 0);
    Vec3 front = rig.Front();
    // 1.9 s and then 0.2 s more bracket the two-second delay; the two frames run since the
    // obstacle was placed add too little to reach it early.
    rig.Seconds(1.9f);
    EXPECT_EQ(rig.Front(), front);
    EXPECT_TRUE(rig.root->activeSelf());
    EXPECT_TRUE(rig.racer->activeInHierarchy());
    rig.Seconds(0.2f);
    EXPECT_FALSE(rig.root->activeSelf());
    EXPECT_FALSE(rig.racer->activeInHierarchy());
    EXPECT_FALSE(rig.skater->activeInHierarchy());
}

} // namespace

namespace {

TEST(OpponentRoadContent, TheGamesRoadRidesWithSaneSettingsAndBadOnesAreNamed) {
    OpponentTesting::OpponentRig rig;
    ContentReport good;
    OpponentRoadHandler::Validate(*rig.road, good);
    EXPECT_TRUE(good.empty()) << good.Summary();

    rig.road->sensitivity = 0;
    rig.racer->transform().Translate({0, 0, -5}); // the old lead, 5 units behind the front
    ContentReport bad;
    OpponentRoadHandler::Validate(*rig.road, bad);
    // The breaches come with sensitivity before the lead, and the indexed reads below rely on
    // there being two.
    ASSERT_EQ(bad.breaches().size(), 2u) << bad.Summary();
    EXPECT_NE(bad.breaches()[0].what.find("sensitivity is 0"), std::string::npos);
    EXPECT_NE(bad.breaches()[1].what.find("behind its road's front"), std::string::npos);
}

} // namespace
