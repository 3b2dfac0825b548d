/*
 * Checks the store of spare memory blocks from which coroutine frames are taken. The first test
 * calls the allocator directly; the others start routines in a world and watch the number of
 * spares fall and recover. The tests compare against a count taken on the spot, because the spares
 * are shared by the whole process.
 */
#include "platform/sequence/SequenceFrames.h"
#include "platform/core/World.h"
#include "platform/sequence/Sequence.h"
#include "platform/sequence/Sequencer.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Engine::internal;

namespace {

constexpr float kFrame = 1.0f / 60;

struct Host : Component {};

// Needs one more step than it has waits: WaitFrames(3) ends in the third frame after its start.
Sequence WaitFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        co_await NextFrame();
}

class SequenceFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "sanitized builds give every frame back to the heap";
#endif
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Frame(kFrame);
    }

    World world;
    Host& host = world.CreateObject("host").AddComponent<Host>();
};

TEST_F(SequenceFramesTest, AFreedBlockIsHandedOutAgainAndALargeFrameIsNotKept) {
    void* frame = AllocateSequenceFrame(96);
    FreeSequenceFrame(frame, 96);
    int spares = SpareSequenceFrames();
    // A request for 96 bytes gets a full block, so the freed memory can serve a later request for
    // the full size.
    EXPECT_EQ(AllocateSequenceFrame(kSequenceFrameBlock), frame);
    EXPECT_EQ(SpareSequenceFrames(), spares - 1);
    FreeSequenceFrame(frame, kSequenceFrameBlock);

    // One byte over the block size is enough to bypass the spares, so the count must not grow when
    // it is freed.
    void* large = AllocateSequenceFrame(kSequenceFrameBlock + 1);
    FreeSequenceFrame(large, kSequenceFrameBlock + 1);
    EXPECT_EQ(SpareSequenceFrames(), spares);
}

TEST_F(SequenceFramesTest, ASceneStartsWithSpareFramesAndARoutineInPlayTakesOneAndGivesItBack) {
    // A first routine and one frame get the spares filled before they are counted.
    StartSequence(host, WaitFrames(1));
    Frames(1);
    int spares = SpareSequenceFrames();
    EXPECT_GE(spares, Sequencer::kSpareFrames);

    SequenceHandle fade = StartSequence(host, WaitFrames(3));
    EXPECT_EQ(SpareSequenceFrames(), spares - 1);
    Frames(4);
    EXPECT_FALSE(fade.running());
    EXPECT_EQ(SpareSequenceFrames(), spares);
}

TEST_F(SequenceFramesTest, TheSparesAreToppedUpAgainOnceTheNextSceneHasStarted) {
    StartSequence(host, WaitFrames(1));
    Frames(1);
    // A busy scene holds every spare and more.
    int held = SpareSequenceFrames() + 1;
    for (int i = 0; i < held; ++i)
        StartSequence(host, WaitFrames(1000));
    EXPECT_EQ(SpareSequenceFrames(), 0);
    // Called directly, which stands for a scene change without loading a scene. The refill is
    // checked only after the next frame.
    world.System<Sequencer>().SceneUnloaded();
    Frames(1);
    EXPECT_GE(SpareSequenceFrames(), Sequencer::kSpareFrames);
}

} // namespace
