/*
 * Drives a follower along a short path by stepping the world and compares its distance and
 * position with the path's own samples. The fixture builds road, path and rider once per test; a
 * test then sets speed, loop or distance and runs frames of 0.1 seconds. Whenever points change,
 * SetPointsWorld is followed by Rebuild before the next frame.
 */
#include "platform/spline/PathFollower.h"

#include "platform/core/World.h"
#include "platform/spline/SplinePath.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

class PathFollowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Object& road = world.CreateObject("Road");
        path = &road.AddComponent<SplinePath>();
        // Straight along z for 10 units, then rising to (0, 5, 15).
        path->SetPointsWorld({{{0, 0, 0}, {}, {}}, {{0, 0, 10}, {}, {}}, {{0, 5, 15}, {}, {}}});
        path->Rebuild();
        // The follower is never handed a path: being a child of the road is the rider's only link
        // to it.
        rider = &world.CreateObject("Rider", &road.transform());
        follower = &rider->AddComponent<PathFollower>();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            world.Frame(0.1f);
    }

    World world;
    SplinePath* path = nullptr;
    Object* rider = nullptr;
    PathFollower* follower = nullptr;
};

TEST_F(PathFollowerTest, AdvancesAlongThePathFacingItsTangentAndStopsAtTheEnd) {
    follower->speed = 20; // 2 units a frame
    Frames(3);
    EXPECT_NEAR(follower->distance, 6, 1e-4f);
    SplineSample at = path->SampleAtDistance(6);
    EXPECT_NEAR(Vec3::Distance(rider->transform().position(), at.position), 0, 1e-4f);
    EXPECT_NEAR(Vec3::Dot(rider->transform().forward(), at.tangent), 1, 1e-4f);
    // Twenty more frames would add 40 units, far past the end, so the distance must stop at the
    // length.
    Frames(20);
    EXPECT_FLOAT_EQ(follower->distance, path->Length());
    EXPECT_NEAR(Vec3::Distance(rider->transform().position(), {0, 5, 15}), 0, 1e-3f);
}

TEST_F(PathFollowerTest, ClearingTheFollowFlagLeavesTheObjectWhereItIs) {
    follower->speed = 10;
    Frames(2);
    Vec3 stopped = rider->transform().position();
    follower->follow = false;
    Frames(5);
    EXPECT_NEAR(follower->distance, 2, 1e-4f);
    EXPECT_EQ(rider->transform().position(), stopped);
}

TEST_F(PathFollowerTest, LoopWrapsPastTheEnd) {
    follower->loop = true;
    follower->distance = path->Length() - 1;
    follower->speed = 30;
    Frames(1);
    // From one unit before the end, a step of 3 goes 2 units past it, and the remainder is kept
    // instead of restarting at 0.
    EXPECT_NEAR(follower->distance, 2, 1e-3f);
}

TEST_F(PathFollowerTest, RidesAPathWhosePointsSlideForward) {
    follower->distance = 5; // no speed: the follower keeps its place on the road
    Frames(1);
    float z = rider->transform().position().z;
    std::vector<SplinePoint> points;
    path->GetPointsWorld(points);
    for (SplinePoint& p : points)
        p.position.z += 1;
    path->SetPointsWorld(points);
    path->Rebuild();
    Frames(1);
    // All points moved by one, so distance 5 now lies one unit further along z; the follower must
    // place the rider anew even at zero speed.
    EXPECT_NEAR(rider->transform().position().z, z + 1, 1e-4f);
}

} // namespace
