#include "PhysicsFixture.h"

#include "platform/physics/LayerMask.h"
#include "platform/physics/internal/BulletHeap.h"

#include <cstring>
#include <vector>

using namespace Engine;
using namespace PhysicsTesting;

namespace {

constexpr int kCrate = 9;
constexpr int kOther = 12;

// Queries made back to back, with no physics step between them, each see what the game changed
// just before: physics skips its pass over the colliders only when nothing did.
class SyncTest : public PhysicsTest {
protected:
    // Whether a ray straight down through x = `x` meets a collider of `layer`, and which.
    Collider* Under(float x, int layer = kCrate) {
        RaycastHit hit;
        return physics.Raycast({x, 10, 0}, Vec3::Down(), 20, LayerMask::Of(layer), hit) ? hit.collider
                                                                                        : nullptr;
    }
};

TEST_F(SyncTest, AColliderMovedBetweenQueriesIsSeenWhereItNowIs) {
    Object& crate = Make("crate", {0, 0, 0}, kCrate);
    auto& box = Box(crate, {1, 1, 1});
    EXPECT_EQ(Under(0), &box);
    EXPECT_EQ(Under(0), &box); // nothing changed: the same answer
    crate.transform().SetPosition({5, 0, 0});
    EXPECT_EQ(Under(0), nullptr);
    EXPECT_EQ(Under(5), &box);
}

TEST_F(SyncTest, AColliderMovedWithItsParentIsSeenWhereItNowIs) {
    Object& stack = Make("stack", {0, 0, 0});
    Object& crate = Make("crate", {0, 0, 0}, kCrate, &stack);
    auto& box = Box(crate, {1, 1, 1});
    Object& rider = Make("rider", {0, 3, 0}, kOther, &stack);
    auto& ball = Ball(rider, 0.5f);
    Body(rider, true);
    EXPECT_EQ(Under(0), &box);
    EXPECT_EQ(Under(0, kOther), &ball);

    stack.transform().SetPosition({-7, 0, 0});
    EXPECT_EQ(Under(-7), &box);
    EXPECT_EQ(Under(-7, kOther), &ball); // a body's collider too
    stack.transform().SetLocalScale({4, 1, 1});
    EXPECT_EQ(Under(-8.5f), &box); // the scaled box reaches 2 units either side of its centre
}

TEST_F(SyncTest, CollidersEnabledDisabledCreatedOrDestroyedBetweenQueriesAreSeen) {
    Object& crate = Make("crate", {0, 0, 0}, kCrate);
    auto& box = Box(crate, {1, 1, 1});
    EXPECT_EQ(Under(0), &box);

    box.SetEnabled(false);
    EXPECT_EQ(Under(0), nullptr);
    box.SetEnabled(true);
    EXPECT_EQ(Under(0), &box);
    crate.SetActive(false);
    EXPECT_EQ(Under(0), nullptr);
    crate.SetActive(true);
    EXPECT_EQ(Under(0), &box);

    Object& late = Make("late", {3, 0, 0}, kCrate);
    EXPECT_EQ(Under(3), nullptr);
    auto& lateBox = Box(late, {1, 1, 1});
    EXPECT_EQ(Under(3), &lateBox);

    world.Destroy(late);
    world.Frame(0); // destroyed at the end of the frame; no physics step in a frame of no time
    EXPECT_EQ(world.time().physicsStepCount, 0);
    EXPECT_EQ(Under(3), nullptr);
    EXPECT_EQ(Under(0), &box);
}

TEST_F(SyncTest, ALayerOrShapeChangedBetweenQueriesIsSeen) {
    Object& crate = Make("crate", {0, 0, 0}, kCrate);
    auto& box = Box(crate, {1, 1, 1});
    EXPECT_EQ(Under(0), &box);
    // The game writes layers without telling physics.
    crate.layer = kOther;
    EXPECT_EQ(Under(0), nullptr);
    EXPECT_EQ(Under(0, kOther), &box);

    EXPECT_EQ(Under(2, kOther), nullptr);
    box.SetSize({5, 1, 1});
    EXPECT_EQ(Under(2, kOther), &box);
}

TEST_F(SyncTest, BoundsFollowTheColliderAndRepeatWhileNothingChanges) {
    Object& crate = Make("crate", {1, 2, 3}, kCrate);
    auto& box = Box(crate, {2, 2, 2});
    Object& ball = Make("ball", {0, 5, 0});
    auto& sphere = Ball(ball, 0.5f);
    Body(ball, true);

    Bounds first = box.bounds();
    EXPECT_NEAR(first.center.x, 1, 1e-4f);
    EXPECT_NEAR(first.extents.y, 1, 0.1f); // Bullet's margin may pad the box a little
    Bounds again = box.bounds();
    EXPECT_EQ(again.center, first.center);
    EXPECT_EQ(again.extents, first.extents);

    crate.transform().SetPosition({-4, 2, 3});
    EXPECT_NEAR(box.bounds().center.x, -4, 1e-4f);
    ball.transform().SetPosition({0, 9, 0});
    EXPECT_NEAR(sphere.bounds().center.y, 9, 1e-4f);
}

TEST_F(SyncTest, AQueryOnOneLayerLeavesTheOthersForTheNextQueryOrStepThatNeedsThem) {
    Object& crate = Make("crate", {0, 0, 0}, kCrate);
    auto& box = Box(crate, {1, 1, 1});
    Object& rider = Make("rider", {0, 0, 0}, kOther);
    auto& ball = Ball(rider, 0.5f);
    Body(rider, true);
    EXPECT_EQ(Under(0), &box);

    // Both move; a ray on the crates' layer brings only the crate up to date.
    crate.transform().SetPosition({4, 0, 0});
    rider.transform().SetPosition({-4, 0, 0});
    EXPECT_EQ(Under(4), &box);
    EXPECT_EQ(Under(-4, kOther), &ball);
    EXPECT_EQ(Under(0, kOther), nullptr);

    // Moved again and read only by the step: it still finds the rider where it now is.
    rider.transform().SetPosition({8, 0, 0});
    EXPECT_EQ(Under(4), &box);
    Step(1);
    EXPECT_NEAR(ball.bounds().center.x, 8, 1e-4f);
    EXPECT_EQ(Under(8, kOther), &ball);
    EXPECT_EQ(Under(-4, kOther), nullptr);
}

TEST_F(SyncTest, ABodysOnlyColliderMovedUnderItIsSeenWhereItNowIs) {
    Object& cart = Make("cart", {0, 0, 0}, kOther);
    Body(cart, true);
    Object& wheel = Make("wheel", {0, 0, 0}, kCrate, &cart);
    auto& box = Box(wheel, {1, 1, 1});
    EXPECT_EQ(Under(0), &box);
    // The body's frame sits on its one collider, so this rebuilds the body.
    wheel.transform().SetLocalPosition({6, 0, 0});
    EXPECT_EQ(Under(6), &box);
    EXPECT_EQ(Under(0), nullptr);
    wheel.transform().SetLocalPosition({-3, 0, 0});
    EXPECT_NEAR(box.bounds().center.x, -3, 1e-4f);
}

TEST_F(SyncTest, AColliderHandedToAnotherBodyMovesWithTheNewOne) {
    Object& first = Make("first", {0, 0, 0}, kOther);
    Body(first, true);
    Ball(first, 0.5f);
    Object& second = Make("second", {10, 0, 0}, kOther);
    Body(second, true);
    Ball(second, 0.5f);
    Object& crate = Make("crate", {0, 0, 0}, kCrate, &first);
    auto& box = Box(crate, {1, 1, 1});
    Step();
    EXPECT_EQ(Under(0), &box);

    // Handed over between two queries, then carried by its new body, a step later too.
    crate.transform().SetParent(&second.transform(), false);
    EXPECT_EQ(Under(10), &box);
    EXPECT_EQ(Under(0), nullptr);
    second.transform().SetPosition({20, 0, 0});
    EXPECT_EQ(Under(20), &box);
    first.transform().SetPosition({-5, 0, 0});
    Step();
    second.transform().SetPosition({30, 0, 0});
    EXPECT_EQ(Under(30), &box);
    EXPECT_EQ(Under(-5), nullptr);
}

// Bullet's heap keeps freed small blocks for the next request of their size.
TEST(BulletHeap, FreedSmallBlocksAreHandedOutAgainAndKeepTheirContents) {
    std::vector<void*> blocks;
    for (size_t size : {1u, 16u, 17u, 79u, 100u, 512u, 513u, 4000u}) {
        void* block = internal::BulletAllocate(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
        std::memset(block, static_cast<int>(size & 0xff), size);
        blocks.push_back(block);
    }
    // Writing each block to its full size disturbed none of the others.
    size_t i = 0;
    for (size_t size : {1u, 16u, 17u, 79u, 100u, 512u, 513u, 4000u}) {
        const auto* bytes = static_cast<const unsigned char*>(blocks[i++]);
        EXPECT_EQ(bytes[0], size & 0xff);
        EXPECT_EQ(bytes[size - 1], size & 0xff);
    }
    void* block = blocks[3]; // 79 bytes
    internal::BulletFree(block);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(internal::BulletAllocate(72), block); // the same size class
#else
    blocks[3] = internal::BulletAllocate(72);
#endif
    for (void* b : blocks)
        internal::BulletFree(b);
    internal::BulletFree(nullptr);
}

} // namespace
