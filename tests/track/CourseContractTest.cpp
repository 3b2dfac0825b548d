/*
 * Checks two rules for a course: the heights a fixed obstacle may fill, and how many obstacles of
 * one kind may follow each other. Both functions return an empty string when the rule is kept and
 * a message when it is broken.
 */
#include "track/CourseContract.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A fixed obstacle's object height and the heights its collider fills, as a course holds them.
struct HeightCase {
    const char* name;
    float pivot, bottom, top;
    bool clear;
};

class RideHeights : public ::testing::TestWithParam<HeightCase> {};

TEST_P(RideHeights, KeepFixedObstaclesOutOfTheOpponentsLowAndHighRides) {
    const HeightCase& c = GetParam();
    // Only whether there is a message is tested, so its wording can change freely.
    std::string what = RideHeightBreach(c.pivot, c.bottom, c.top);
    EXPECT_EQ(what.empty(), c.clear) << c.name << ": " << what;
}

// The collider's bottom alone does not decide: the bar from 4.4 to 5.2 is a breach, while the wall
// from 4.4 to 10 with its pivot at 7.2 is clear. The tops matter too, as the low wall passes up to
// 2.2 and fails up to 5.
INSTANTIATE_TEST_SUITE_P(Templates, RideHeights,
                         ::testing::Values(HeightCase{"RoofBetweenTheRides", 4, 3.6f, 4.4f, true},
                                           HeightCase{"RoofInTheHighRide", 4.6f, 4.2f, 5, false},
                                           HeightCase{"BarInTheHighRide", 4.8f, 4.4f, 5.2f, false},
                                           HeightCase{"RoofInTheLowRide", 3.4f, 3, 3.8f, false},
                                           HeightCase{"HurdleBelowTheLowRide", 1.7f, 1.2f, 2.2f, true},
                                           HeightCase{"LowWall", 0.3f, -1.6f, 2.2f, true},
                                           HeightCase{"TallLowWall", 0.3f, -1.6f, 5, false},
                                           HeightCase{"HangingWallAboveReach", 7.2f, 4.4f, 10, true},
                                           HeightCase{"HangingWallIntoTheLowRide", 7.2f, 3, 10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KindRuns, AThirdObstacleOfAKindInARowIsNamedWithItsPlace) {
    using enum ObstacleType;
    EXPECT_EQ(KindRunBreach({}), "");
    // The tunnel ends the first run of stables, so four of them in two pairs are still within the
    // limit.
    EXPECT_EQ(KindRunBreach({stable, stable, tunnel, stable, stable, hammer, hammer}), "");
    EXPECT_EQ(KindRunBreach({hammer, stable, stable, stable}),
              "obstacles 2 to 4 are all stable: at most 2 of a kind in a row");
    // Places count from 1. Four in a row hold two runs of three, and only the first is named.
    EXPECT_EQ(KindRunBreach({moving, moving, moving, moving}),
              "obstacles 1 to 3 are all moving: at most 2 of a kind in a row");
}

} // namespace
