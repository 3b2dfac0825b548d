#include "platform/physics/internal/TriangleCull.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

using Engine::internal::TriangleCull;

namespace {

constexpr btScalar kReach = 0.03f;

// A flat triangle on the ground, its corners at x 0..2, z 0..2.
const btVector3 kGround[3] = {{0, 0, 0}, {0, 0, 2}, {2, 0, 0}};

btTransform At(btVector3 position, btQuaternion rotation = btQuaternion::getIdentity()) {
    return btTransform(rotation, position);
}

// Bullet's own closest distance between the shapes' surfaces, margins included.
btScalar SearchDistance(const btConvexShape& convex, const btTransform& pose, const btVector3* triangle) {
    btTriangleShape shape(triangle[0], triangle[1], triangle[2]);
    shape.setMargin(0);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depth;
    btGjkPairDetector search(&convex, &shape, &simplex, &depth);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = pose;
    input.m_transformB = btTransform::getIdentity();
    btPointCollector result;
    search.getClosestPoints(input, result, nullptr);
    return result.m_hasResult ? result.m_distance : BT_LARGE_FLOAT;
}

TEST(TriangleCull, CullsOnlyWhatLiesOutOfReach) {
    btCapsuleShape capsule(0.3f, 1.2f); // upright, its lowest point 0.9 below its centre
    btBoxShape box(btVector3(0.2f, 0.2f, 0.2f));
    const btQuaternion lying(btVector3(0, 0, 1), SIMD_HALF_PI);
    struct Case {
        const char* what;
        const btConvexShape* shape;
        btTransform pose;
        bool clear;
    };
    const Case cases[] = {
        {"capsule high above", &capsule, At({0.5f, 2.0f, 0.5f}), true},
        {"capsule resting on it", &capsule, At({0.5f, 0.905f, 0.5f}), false},
        {"capsule sunk into it", &capsule, At({0.5f, 0.7f, 0.5f}), false},
        {"capsule hovering within reach", &capsule, At({0.5f, 0.92f, 0.5f}), false},
        // Its lowest point level with the plane but a quarter beyond the corner at the origin: the
        // plane alone would keep it.
        {"capsule off past a corner", &capsule, At({-0.25f, 0.9f, -0.25f}), true},
        {"capsule just past an edge", &capsule, At({-0.05f, 0.9f, 0.5f}), false},
        {"capsule lying through it", &capsule, At({0.5f, 0.0f, 0.5f}, lying), false},
        {"capsule under it", &capsule, At({0.5f, -1.0f, 0.5f}), true},
        {"box above", &box, At({0.5f, 0.5f, 0.5f}), true},
        {"box on it", &box, At({0.5f, 0.21f, 0.5f}), false},
        {"box below", &box, At({0.5f, -0.3f, 0.5f}), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TriangleCull::Clear(kGround, *c.shape, c.pose, kReach), c.clear) << c.what;
        // What Bullet's search finds agrees: a culled triangle is beyond any contact it keeps.
        if (c.clear) {
            EXPECT_GT(SearchDistance(*c.shape, c.pose, kGround), kReach) << c.what;
        }
    }
}

TEST(TriangleCull, NeverCullsWhatTheSearchWouldTouch) {
    // Capsules and boxes scattered around sloped triangles: whatever is culled, Bullet's search
    // puts beyond the reach; and near misses are culled often enough to matter.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1, 1);
    btCapsuleShape capsule(0.3f, 1.0f);
    btBoxShape box(btVector3(0.25f, 0.1f, 0.4f));
    int culled = 0, missed = 0;
    for (int i = 0; i < 4000; ++i) {
        btVector3 triangle[3] = {{0, 0, 0}, {0, 0.3f * unit(random), 1.5f}, {1.5f, 0.3f * unit(random), 0}};
        btVector3 axis(unit(random), unit(random), unit(random));
        btQuaternion rotation = axis.length2() > 1e-4f ? btQuaternion(axis.normalized(), 3 * unit(random))
                                                       : btQuaternion::getIdentity();
        btTransform pose =
            At({0.75f + 1.5f * unit(random), 1.2f * unit(random), 0.75f + 1.5f * unit(random)}, rotation);
        const btConvexShape& shape = i % 2 ? static_cast<const btConvexShape&>(box) : capsule;
        btScalar distance = SearchDistance(shape, pose, triangle);
        bool clear = TriangleCull::Clear(triangle, shape, pose, kReach);
        if (clear) {
            ++culled;
            ASSERT_GT(distance, kReach) << "case " << i;
        } else if (distance > 2 * kReach) {
            ++missed;
        }
    }
    EXPECT_GT(culled, 1000);
    EXPECT_GT(culled, missed);
}

} // namespace
