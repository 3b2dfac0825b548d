/*
 * Steps a small road scene and watches the icicle pool's children to check how the pool fills,
 * when icicles fall due, where they hang and how they are reused. PoolWatch keeps a snapshot of
 * positions and active states and reports the one that differs at the next look. The tests
 * therefore look after each step or spawn they want to tell apart. Steps are counted from
 * StartLevel, as the road waits until then.
 */
#include "RoadScene.h"

#include "platform/anim/SkinnedMeshRenderer.h"
#include "road/Icicle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Where each pooled icicle was last seen, to tell which one a step placed.
struct PoolWatch {
    explicit PoolWatch(const IcicleHandler& pool) : pool(pool) { Snapshot(); }

    // The pool index placed since the last look, or -1.
    int Placed() {
        // Snapshot overwrites both vectors, so the old look is copied first. Child indexes must
        // mean the same in both looks, so the pool may not gain or lose children between them.
        std::vector<Vec3> was = seen;
        std::vector<bool> wasActive = active;
        Snapshot();
        int placed = -1;
        // A first use shows as a switch to active. A reused icicle is active already, so only its
        // changed position gives it away.
        for (size_t i = 0; i < seen.size(); ++i)
            if (active[i] && (!wasActive[i] || seen[i] != was[i])) {
                EXPECT_EQ(placed, -1) << "two icicles placed at once";
                placed = static_cast<int>(i);
            }
        return placed;
    }
    void Snapshot() {
        seen.clear();
        active.clear();
        for (Engine::Transform* child : pool.transform().children()) {
            seen.push_back(child->position());
            active.push_back(child->object().activeSelf());
        }
    }

    const IcicleHandler& pool;
    std::vector<Vec3> seen;
    std::vector<bool> active;
};

TEST(IcicleHandler, FillsItsPoolOnceWithInactiveCopiesOfTheTemplate) {
    RoadScene scene(5);
    Engine::Transform& pool = scene.pool->transform();
    ASSERT_EQ(pool.childCount(), 5);
    for (Engine::Transform* child : pool.children()) {
        EXPECT_FALSE(child->object().activeSelf());
        EXPECT_NE(child->object().GetComponent<Icicle>(), nullptr);
    }
    EXPECT_EQ(IcicleHandler::instance.Get(), scene.pool);
}

// Over 400 steps, gaps of 6 to 9 after step 5 give between 44 and 66 spawns, so the 64 icicles may
// wrap round to index 0.
TEST(IcicleHandler, FirstIcicleOnTheFifthGrowingStepThenEverySixToNineSteps) {
    RoadScene scene(64);
    PoolWatch watch(*scene.pool);
    scene.Step(10); // waiting: nothing falls
    EXPECT_EQ(watch.Placed(), -1);

    scene.StartLevel();
    std::vector<int> spawnSteps;
    std::vector<bool> gapsSeen(10, false);
    for (int step = 1; step <= 400; ++step) {
        scene.Step();
        int placed = watch.Placed();
        if (placed < 0) continue;
        EXPECT_EQ(placed, static_cast<int>(spawnSteps.size()) % 64);
        if (!spawnSteps.empty()) {
            int gap = step - spawnSteps.back();
            // These two must stop the test, as the gap indexes gapsSeen, which has room for 0 to 9
            // only.
            ASSERT_GE(gap, 6);
            ASSERT_LE(gap, 9);
            gapsSeen[static_cast<size_t>(gap)] = true;
        }
        spawnSteps.push_back(step);
    }
    ASSERT_FALSE(spawnSteps.empty());
    EXPECT_EQ(spawnSteps.front(), 5);
    for (int gap = 6; gap <= 9; ++gap)
        EXPECT_TRUE(gapsSeen[static_cast<size_t>(gap)]) << "gap " << gap << " never drawn";
    EXPECT_EQ(scene.pool->transform().childCount(), 64);
}

TEST(IcicleHandler, HangsEachIcicleBesideTheFrontTurnedLikeTheTrackerAndGrowsIt) {
    RoadScene scene(10);
    scene.StartLevel();
    // The fifth step is the one that places the first icicle, so the front has not moved on when
    // it is compared below.
    scene.Step(5);
    Engine::Object& first = scene.pool->transform().GetChild(0)->object();
    ASSERT_TRUE(first.activeSelf());
    Vec3 expected = scene.road->frontPosition() + Vec3{1.7f, -1.6f, 0};
    EXPECT_NEAR(Vec3::Distance(first.transform().position(), expected), 0, 1e-5f);
    Quat rotation = first.transform().rotation(), tracker = scene.tracker->transform().rotation();
    // A quaternion and its negative are the same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(Quat::Dot(rotation, tracker)), 1, 1e-5f);

    auto* rend = first.GetComponent<Engine::SkinnedMeshRenderer>();
    float start = rend->GetBlendShapeWeight(0);
    EXPECT_GE(start, 10);
    EXPECT_LE(start, 25);
    scene.Step(20); // 0.4 s: the 0.3 s tween is over
    float grown = rend->GetBlendShapeWeight(0);
    EXPECT_GE(grown, 40);
    EXPECT_LE(grown, 100);
    // At most five icicles are placed in these 30 steps (5, 11, 17, 23, 29), so the pool of ten
    // has not come back to the first.
    scene.Step(5);
    EXPECT_EQ(rend->GetBlendShapeWeight(0), grown);
}

// Both roads spawn from the one pool; the test's own call stands for the opponent's road.
TEST(IcicleHandler, SpawnNumberPoolSizePlusOneMovesTheFirstIcicle) {
    RoadScene scene(3);
    PoolWatch watch(*scene.pool);
    scene.StartLevel();
    std::vector<int> order;
    // This takes index 0, leaving 1, 2 and 0 again for the road.
    scene.pool->SpawnIcicle({-7, 2, 40}, Quat::Identity());
    order.push_back(watch.Placed());
    // The road's three spawns come by steps 5, 14 and 23 at the latest.
    while (order.size() < 4) {
        scene.Step();
        if (int placed = watch.Placed(); placed >= 0) order.push_back(placed);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));
    Engine::Transform& first = *scene.pool->transform().GetChild(0);
    EXPECT_NEAR(Vec3::Distance(first.position(), scene.road->frontPosition() + Vec3{1.7f, -1.6f, 0}), 0,
                1e-5f);
    for (Engine::Transform* child : scene.pool->transform().children())
        EXPECT_TRUE(child->object().activeSelf()); // placed icicles stay until reused
    EXPECT_EQ(scene.pool->transform().childCount(), 3);
}

} // namespace
