/*
 * Drives a TrailRenderer through whole world frames and checks which points it holds. The object
 * moves exactly one unit along z per frame, so a point's z is the number of the frame that
 * recorded it, and each expected position can be counted by hand.
 */
#include "platform/render/TrailRenderer.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

constexpr float kFrame = 1.0f / 60;

// Moves its object one unit along z each frame, as a skate does at speed.
struct Skate : Component {
    void Update() override { transform().Translate({0, 0, 1}); }
};

class TrailRendererTest : public ::testing::Test {
protected:
    // The lifetime of 10 s is 600 frames, so points do not fade during the short runs unless a
    // test lowers it.
    TrailRendererTest() {
        Object& o = world.CreateObject("Trail");
        o.AddComponent<Skate>();
        trail = &o.AddComponent<TrailRenderer>();
        trail->time = 10;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            world.Frame(kFrame);
    }

    World world;
    TrailRenderer* trail = nullptr;
};

TEST_F(TrailRendererTest, RecordsOnlyWhileEnabled) {
    Run(3);
    ASSERT_EQ(trail->positionCount(), 3);
    // The first point is at z = 1, not 0: a frame's point is taken after that frame's move.
    EXPECT_EQ(trail->GetPosition(0), Vec3(0, 0, 1));
    EXPECT_EQ(trail->GetPosition(2), Vec3(0, 0, 3));

    trail->SetEnabled(false);
    Run(5);
    EXPECT_EQ(trail->positionCount(), 3);

    trail->SetEnabled(true);
    Run(2);
    ASSERT_EQ(trail->positionCount(), 5);
    // The object kept moving while the trail was off: 3 + 5 frames bring it to z = 8, and the next
    // frame records 9.
    EXPECT_EQ(trail->GetPosition(3), Vec3(0, 0, 9));
}

TEST_F(TrailRendererTest, ClearEmptiesTheTrailAndRecordingStartsAfresh) {
    Run(4);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    trail->SetEnabled(false); // as a skate leaves the ice
    Run(3);
    trail->SetEnabled(true); // and lands
    Run(1);
    ASSERT_EQ(trail->positionCount(), 1);
    EXPECT_EQ(trail->GetPosition(0), Vec3(0, 0, 8)); // nothing joins it to the take-off point
}

// 0.1 s is 6 frames. After 3 + 1 frames all three points are younger than that; 10 frames later
// even the newest is 11 frames old.
TEST_F(TrailRendererTest, NotEmittingAddsNothingButOldPointsStillFade) {
    trail->time = 0.1f;
    Run(3);
    trail->emitting = false;
    Run(1);
    EXPECT_EQ(trail->positionCount(), 3);
    Run(10);
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(TrailRendererTest, PointsCloserThanTheMinimumDistanceAreSkipped) {
    trail->minVertexDistance = 2.5f;
    Run(6); // z = 1 .. 6: points at 1, then 4 (3 away)
    ASSERT_EQ(trail->positionCount(), 2);
    EXPECT_EQ(trail->GetPosition(1), Vec3(0, 0, 4));
}

TEST_F(TrailRendererTest, FullRingDropsTheOldestPoint) {
    trail->maxPoints = 4;
    Run(10);
    ASSERT_EQ(trail->positionCount(), 4);
    // Ten points went into four places, so z = 1 to 6 are gone and index 0 is the oldest one left.
    EXPECT_EQ(trail->GetPosition(0), Vec3(0, 0, 7));
    EXPECT_EQ(trail->GetPosition(3), Vec3(0, 0, 10));
}

} // namespace
