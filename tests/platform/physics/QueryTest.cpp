#include "PhysicsFixture.h"

#include "platform/physics/LayerMask.h"
#include "platform/physics/MeshCollider.h"

#include <array>

using namespace Engine;
using namespace PhysicsTesting;

namespace {

constexpr int kRoad = 8;
constexpr int kObstacle = 9;
constexpr int kRacer = 10;

class QueryTest : public PhysicsTest {
protected:
    MeshCollider& Road(float z0, float length, float height) {
        Object& road = Make("road", {}, kRoad);
        auto& mesh = road.AddComponent<MeshCollider>();
        Strip(vertices, triangles, z0, length, 20, [height](float) { return height; });
        mesh.SetMesh(vertices, triangles);
        return mesh;
    }
    std::vector<Vec3> vertices;
    std::vector<uint32_t> triangles;
};

TEST_F(QueryTest, GroundRayFindsTheRoadUnderABodyAndIgnoresLayersOutsideItsMask) {
    MeshCollider& road = Road(-10, 40, 0);
    Object& crate = Make("crate", {0, 1, 0}, kObstacle);
    Box(crate, {1, 0.5f, 1});
    Object& racer = Make("racer", {0, 2, 0}, kRacer);
    Box(racer, {1, 1, 1});
    Body(racer);

    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(racer.transform().position(), Vec3::Down(), 2.1f, LayerMask::Of(kRoad), hit));
    EXPECT_EQ(hit.collider, &road);
    EXPECT_NEAR(hit.distance, 2.0f, 1e-4f);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_GE(hit.triangleIndex, 0);

    // The crate is in the way only for a mask that has its layer; the racer's own box, which the
    // ray starts in, never is.
    ASSERT_TRUE(physics.Raycast({0, 2, 0}, Vec3::Down(), 2.1f, LayerMask::All(), hit));
    EXPECT_EQ(&hit.collider->object(), &crate);
    EXPECT_NEAR(hit.distance, 0.75f, 1e-4f);
    EXPECT_FALSE(physics.Raycast({0, 2, 0}, Vec3::Down(), 2.1f, LayerMask::Of(kRacer), hit));
    // Too short to reach the road.
    EXPECT_FALSE(physics.Raycast({0, 2, 0}, Vec3::Down(), 1.9f, LayerMask::Of(kRoad), hit));
    // A road that has moved on is no longer under the racer.
    road.transform().SetPosition({0, 0, 100});
    EXPECT_FALSE(physics.Raycast({0, 2, 0}, Vec3::Down(), 2.1f, LayerMask::Of(kRoad), hit));
}

TEST_F(QueryTest, RaysSeeTriggersOnlyWhenAsked) {
    Object& coin = Make("coin", {0, 0, 5});
    Ball(coin, 0.5f, true);
    RaycastHit hit;
    EXPECT_FALSE(physics.Raycast({}, Vec3::Forward(), 10, LayerMask::All(), hit));
    ASSERT_TRUE(physics.Raycast({}, Vec3::Forward(), 10, LayerMask::All(), hit, true));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
}

TEST_F(QueryTest, RaysFollowARoadWhoseVerticesAreRebuiltEveryStep) {
    MeshCollider& road = Road(0, 40, 0);
    // The road slides 60 units on and climbs, well past the box its tree was first built in.
    for (int step = 1; step <= 60; ++step) {
        float shift = static_cast<float>(step);
        Strip(vertices, triangles, shift, 40, 20,
              [shift](float z) { return 0.05f * shift + 0.1f * (z - shift); });
        road.SetMesh(vertices, triangles);
        Step();
    }
    for (float z : {61.0f, 75.5f, 99.0f}) {
        RaycastHit hit;
        ASSERT_TRUE(physics.Raycast({1, 50, z}, Vec3::Down(), 100, LayerMask::Of(kRoad), hit)) << z;
        EXPECT_NEAR(hit.point.y, 3.0f + 0.1f * (z - 60), 1e-3f) << z;
    }
    RaycastHit hit;
    EXPECT_FALSE(physics.Raycast({1, 50, 30}, Vec3::Down(), 100, LayerMask::Of(kRoad), hit));
}

TEST_F(QueryTest, BoxSweepReportsObstaclesAheadOnTheMaskNearestFirst) {
    // Made farthest first, so the order Bullet meets them in is not the answer.
    for (auto [name, z, layer] : {std::tuple{"far", 15.0f, kObstacle},
                                  {"near", 10.0f, kObstacle},
                                  {"behind", -5.0f, kObstacle},
                                  {"other layer", 5.0f, kRoad},
                                  {"out of reach", 25.0f, kObstacle}}) {
        Object& o = Make(name, {0, 0.5f, z}, layer);
        Box(o, {1, 1, 1}, z == 15.0f); // a trigger, as obstacles are
    }
    std::array<RaycastHit, 4> hits;
    int count = physics.BoxCast({0, -0.15f, 0}, {1.6f, 1.6f, 1.6f}, Quat(), Vec3::Forward(), 18,
                                LayerMask::Of(kObstacle), hits);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(hits[0].collider->object().name, "near");
    EXPECT_NEAR(hits[0].distance, 10 - 0.5f - 1.6f, 1e-3f);
    EXPECT_NEAR(hits[0].point.z, 9.5f, 1e-3f);
    EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hits[1].collider->object().name, "far");

    // A one-hit buffer, as the opponent's, keeps the nearest.
    std::array<RaycastHit, 1> one;
    ASSERT_EQ(physics.BoxCast({0, -0.15f, 0}, {1.6f, 1.6f, 1.6f}, Quat(), Vec3::Forward(), 18,
                              LayerMask::Of(kObstacle), one),
              1);
    EXPECT_EQ(one[0].collider->object().name, "near");
    EXPECT_EQ(physics.BoxCast({0, -0.15f, 0}, {1.6f, 1.6f, 1.6f}, Quat(), Vec3::Forward(), 18, 0, one), 0);
    EXPECT_EQ(physics.BoxCast({0, -0.15f, 0}, {1.6f, 1.6f, 1.6f}, Quat(), Vec3::Forward(), 18,
                              LayerMask::Of(kObstacle), hits, false),
              1);
}

TEST_F(QueryTest, BoxSweepGivesOneHitPerColliderEvenOnAMesh) {
    Road(0, 40, 0);
    Object& ramp = Make("ramp", {0, 0, 20}, kRoad);
    Box(ramp, {4, 2, 1});
    std::array<RaycastHit, 4> hits;
    // Coming down onto the road at a slant, the box meets several of its triangles.
    int count = physics.BoxCast({0, 1, -5}, {0.5f, 0.5f, 0.5f}, Quat::Euler(0, 30, 0), {0, -0.05f, 1}, 30,
                                LayerMask::Of(kRoad), hits);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(hits[0].collider->object().name, "road");
    EXPECT_GE(hits[0].triangleIndex, 0);
    EXPECT_EQ(hits[1].collider->object().name, "ramp");
    EXPECT_LT(hits[0].distance, hits[1].distance);
}

} // namespace
