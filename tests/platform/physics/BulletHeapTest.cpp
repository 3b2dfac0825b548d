/*
 * Tests the allocator that serves Bullet: a freed block goes on a spare list for its size class
 * and is handed out again to a request of that class, while blocks above 65536 bytes are not kept.
 * PhysicsWorld fills these lists at a scene's first step, so that growth in play finds blocks
 * ready. The lists outlast a single test, so the checks use minimums or compare counts instead of
 * expecting empty lists.
 */
#include "PhysicsFixture.h"

#include "platform/physics/internal/BulletHeap.h"

#include <cstring>

using namespace Engine;
using namespace Engine::internal;
using namespace PhysicsTesting;

namespace {

class BulletHeapTest : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        // Skipping in SetUp keeps the test bodies from running; they count on spare blocks being
        // kept.
        GTEST_SKIP() << "sanitized builds give every block back to the heap";
#endif
    }
};

TEST_F(BulletHeapTest, AFreedLargeBlockServesTheNextRequestOfItsClass) {
    struct Case {
        size_t freed;
        size_t asked; // in the same class
    };
    // Bullet's arrays ask for their room plus a little for alignment.
    const Case cases[] = {{535, 640}, {1047, 1100}, {4119, 5000}, {20000, 20480}, {65536, 60000}};
    for (const Case& c : cases) {
        void* block = BulletAllocate(c.freed);
        std::memset(block, 0x5a, c.freed);
        BulletFree(block);
        int spares = SpareBulletBlocks(c.asked);
        EXPECT_GE(spares, 1) << c.freed;
        // The block freed last must be served first, or an older spare of the class could come
        // back here.
        void* again = BulletAllocate(c.asked);
        EXPECT_EQ(again, block) << c.freed;
        EXPECT_EQ(SpareBulletBlocks(c.asked), spares - 1) << c.freed;
        // Writes the full size asked for, which can exceed the size first requested, as 640 does
        // 535. A block must therefore have room for its whole class.
        std::memset(again, 0xa5, c.asked);
        BulletFree(again);
    }
}

TEST_F(BulletHeapTest, NeighbouringClassesAndHugeBlocksAreKeptApart) {
    void* block = BulletAllocate(640);
    BulletFree(block);
    // 640 is the top of its class, so one byte more must not be given the block just freed.
    void* next = BulletAllocate(641); // the class above
    EXPECT_NE(next, block);
    BulletFree(next);

    EXPECT_EQ(SpareBulletBlocks(65537), 0);
    BulletFree(BulletAllocate(65537));
    EXPECT_EQ(SpareBulletBlocks(65537), 0);
}

TEST_F(BulletHeapTest, ReservingTopsUpEveryClassUpToTheLargestAndNoOther) {
    ReserveBulletBlocks(3000, 5);
    for (size_t size : {1u, 100u, 512u, 513u, 1024u, 2048u, 3000u})
        EXPECT_GE(SpareBulletBlocks(size), 5) << size;
    int above = SpareBulletBlocks(40000);
    ReserveBulletBlocks(3000, 5);
    EXPECT_EQ(SpareBulletBlocks(40000), above);
}

using PhysicsWorldSparesTest = PhysicsTest;

TEST_F(PhysicsWorldSparesTest, AScenesFirstFrameLeavesSpareBlocksForWhatGrowsInPlay) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "sanitized builds give every block back to the heap";
#endif
    Object& crate = Make("crate", {0, 1, 0});
    Box(crate, {1, 1, 1});
    Body(crate);
    // Take the spares of one class down, as a busy level's load might.
    std::vector<void*> held;
    // The blocks stay in held, since freeing them now would refill the list being emptied.
    while (SpareBulletBlocks(PhysicsWorld::kSpareBlockBytes) > 0)
        held.push_back(BulletAllocate(PhysicsWorld::kSpareBlockBytes));
    Step();
    EXPECT_GE(SpareBulletBlocks(PhysicsWorld::kSpareBlockBytes), PhysicsWorld::kSpareBlocks);
    EXPECT_GE(SpareBulletBlocks(600), PhysicsWorld::kSpareBlocks);

    // Only once per scene: later frames leave the lists alone.
    held.push_back(BulletAllocate(PhysicsWorld::kSpareBlockBytes));
    // With one block taken, a second top-up would show as a higher count after the next steps.
    int spares = SpareBulletBlocks(PhysicsWorld::kSpareBlockBytes);
    Step(3);
    EXPECT_EQ(SpareBulletBlocks(PhysicsWorld::kSpareBlockBytes), spares);
    // Unloading the scene makes the next step count as a first one again, so it refills the list.
    physics.SceneUnloaded();
    Step();
    EXPECT_GE(SpareBulletBlocks(PhysicsWorld::kSpareBlockBytes), PhysicsWorld::kSpareBlocks);
    for (void* block : held)
        BulletFree(block);
}

} // namespace
