#include "PhysicsFixture.h"

#include "platform/physics/LayerMask.h"
#include "platform/physics/MeshCollider.h"

#include <array>
#include <cmath>
#include <vector>

using namespace Engine;
using namespace PhysicsTesting;

namespace {

constexpr int kCarried = 8; // told it is made of rows, so it keeps the rows that are still there
constexpr int kFresh = 9;   // built again from nothing at every step
constexpr int kCarriedBall = 10;
constexpr int kFreshBall = 11;
constexpr int kRows = 61;

// The surface a road lays: rows 0.5 apart along a winding, climbing centre line, a left and a
// right vertex a row. `wobble` moves the rows near both ends, which a road lays again at every
// step, while the rows in between stay bit for bit where they were.
void Window(int first, float wobble, std::vector<Vec3>& vertices, std::vector<uint32_t>& triangles) {
    vertices.clear();
    triangles.clear();
    for (int r = 0; r < kRows; ++r) {
        float a = static_cast<float>(first + r);
        Vec3 end = r < 3 || r >= kRows - 4 ? Vec3{20, 1, 5} * wobble : Vec3{};
        Vec3 centre = end + Vec3{3 * std::sin(0.05f * a), 0.5f * std::sin(0.13f * a) + 0.02f * a, 0.5f * a};
        Vec3 across{2 * std::cos(0.05f * a), 0.1f * std::sin(0.3f * a), -0.2f * std::cos(0.05f * a)};
        vertices.push_back(centre - across);
        vertices.push_back(centre + across);
    }
    for (uint32_t r = 0; r + 1 < kRows; ++r) {
        uint32_t a0 = 2 * r;
        triangles.insert(triangles.end(), {a0, a0 + 1, a0 + 2, a0 + 1, a0 + 3, a0 + 2});
    }
}

class MovingRoadTest : public PhysicsTest {
protected:
    void SetUp() override {
        carried = &Make("carried", {}, kCarried).AddComponent<MeshCollider>();
        fresh = &Make("fresh", {}, kFresh).AddComponent<MeshCollider>();
        for (int layer : {kCarried, kFresh, kCarriedBall, kFreshBall})
            for (int other : {kCarried, kFresh, kCarriedBall, kFreshBall})
                physics.IgnoreLayerCollision(layer, other, true);
        physics.IgnoreLayerCollision(kCarriedBall, kCarried, false);
        physics.IgnoreLayerCollision(kFreshBall, kFresh, false);
    }
    void Lay(int first, float wobble) {
        Window(first, wobble, vertices, triangles);
        carried->SetMesh(vertices, triangles, 2);
        fresh->SetMesh(vertices, {}); // a new topology: the next sync builds it from nothing
        fresh->SetMesh(vertices, triangles);
    }
    // The same query against both roads.
    void ExpectSameRay(Vec3 origin, Vec3 direction) {
        RaycastHit a, b;
        bool hitA = physics.Raycast(origin, direction, 40, LayerMask::Of(kCarried), a);
        bool hitB = physics.Raycast(origin, direction, 40, LayerMask::Of(kFresh), b);
        ASSERT_EQ(hitA, hitB) << origin.x << ", " << origin.z;
        rayHits += hitA;
        if (!hitA) return;
        EXPECT_EQ(a.distance, b.distance);
        EXPECT_EQ(a.triangleIndex, b.triangleIndex);
        EXPECT_NEAR((a.normal - b.normal).Length(), 0, 1e-6f);
    }
    void ExpectSameSweep(Vec3 centre, Vec3 direction) {
        std::array<RaycastHit, 1> a, b;
        Quat tilt = Quat::Euler(10, 30, 5);
        int hitA =
            physics.BoxCast(centre, {0.3f, 0.2f, 0.4f}, tilt, direction, 40, LayerMask::Of(kCarried), a);
        int hitB = physics.BoxCast(centre, {0.3f, 0.2f, 0.4f}, tilt, direction, 40, LayerMask::Of(kFresh), b);
        ASSERT_EQ(hitA, hitB) << centre.x << ", " << centre.z;
        sweepHits += hitA;
        if (!hitA) return;
        // Where the box meets two triangles at once, either may give the point and the normal.
        EXPECT_NEAR(a[0].distance, b[0].distance, 1e-5f);
        EXPECT_LT(Vec3::Dot(a[0].normal, direction), 0);
    }

    MeshCollider* carried = nullptr;
    MeshCollider* fresh = nullptr;
    std::vector<Vec3> vertices;
    std::vector<uint32_t> triangles;
    int rayHits = 0;
    int sweepHits = 0;
};

TEST_F(MovingRoadTest, CarriedRowsGiveTheHitsOfAFreshBuild) {
    // The window moves on by none, one, two or three rows a step, and once jumps far ahead.
    int first = 0;
    for (int step = 0; step < 60; ++step) {
        first += step == 40 ? 100 : step % 4;
        Lay(first, 0.01f * static_cast<float>(step % 5));
        Step();
        float z0 = 0.5f * static_cast<float>(first);
        for (float z = z0 - 1.13f; z < z0 + 32; z += 1.37f) {
            float x = 3 * std::sin(0.1f * z);
            for (float dx : {-2.6f, -1.13f, 0.37f, 1.71f, 2.4f}) {
                ExpectSameRay({x + dx, 25, z}, Vec3::Down());
                ExpectSameRay({x + dx, 25, z}, Vec3{0.3f, -1, 0.6f}.Normalized());
            }
            ExpectSameSweep({x, 25, z}, Vec3::Down());
            ExpectSameSweep({x - 3, 25, z}, Vec3{0.2f, -1, -0.4f}.Normalized());
        }
    }
    EXPECT_GT(rayHits, 2000);
    EXPECT_GT(sweepHits, 60 * 20);
}

TEST_F(MovingRoadTest, BallsRollTheSameOnCarriedRowsAsOnFreshOnes) {
    Lay(0, 0);
    std::array<Rigidbody*, 2> balls{};
    for (int i = 0; i < 2; ++i) {
        Object& o = Make(i ? "fresh ball" : "carried ball", {0.2f, 3.5f, 27}, i ? kFreshBall : kCarriedBall);
        Ball(o, 0.4f);
        balls[static_cast<size_t>(i)] = &Body(o);
    }
    int first = 0, touching = 0;
    for (int step = 0; step < 90; ++step) {
        first += step % 3 == 0;
        Lay(first, 0.005f * static_cast<float>(step % 3));
        Step();
        // Contacts come in another order, so the solver's sums drift apart a little.
        Vec3 a = balls[0]->transform().position(), b = balls[1]->transform().position();
        ASSERT_NEAR((a - b).Length(), 0, 1e-2f) << "step " << step;
        RaycastHit ground;
        if (physics.Raycast(a, Vec3::Down(), 0.45f, LayerMask::Of(kCarried), ground)) ++touching;
    }
    EXPECT_GT(touching, 30); // the balls did land and roll on the roads
}

} // namespace
