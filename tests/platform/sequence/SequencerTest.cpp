/*
 * Checks how coroutines started on a component are run, resumed and ended. StartSequence runs a
 * routine at once up to its first wait, and world.Frame then resumes those whose wait is over. The
 * small routines at the top report through pointers to variables of the test, so the tests can
 * count steps and see when a frame is freed. The rest covers the ways a routine can end: by
 * finishing, by being stopped, with its owner or scene, and by an exception.
 */
#include "platform/sequence/Sequencer.h"
#include "platform/core/World.h"
#include "platform/sequence/Sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

constexpr float kFrame = 1.0f / 60;

struct Host : Component {};

// Flips its flag when the coroutine frame holding it is destroyed.
struct FrameProbe {
    // The flag must outlive the coroutine frame, as the destructor writes to it.
    bool* destroyed;
    ~FrameProbe() { *destroyed = true; }
};

// Counts before it waits, so the count is 1 right after the start and 1 + n after n frames. The
// loop has no end of its own, which means that the probe only fires when someone else ends the
// routine.
Sequence CountFrames(int* steps, bool* frameDestroyed) {
    FrameProbe probe{frameDestroyed};
    for (;;) {
        ++*steps;
        co_await NextFrame();
    }
}

// The name is taken by value, so the copy lives in the coroutine frame. A reference to a temporary
// string would dangle after the first wait.
Sequence Log(std::vector<std::string>* log, std::string name, int steps) {
    for (int i = 0; i < steps; ++i) {
        log->push_back(name + std::to_string(i));
        co_await NextFrame();
    }
    log->push_back(name + ".end");
}

// Records the frame at which each wait of `seconds` ended.
Sequence TimedWaits(World* world, bool unscaled, float seconds, std::vector<int64_t>* resumedAt) {
    for (;;) {
        if (unscaled)
            co_await WaitUnscaledSeconds(seconds);
        else
            co_await WaitSeconds(seconds);
        // The next wait starts in this same frame, so waits follow one another without a gap.
        resumedAt->push_back(world->time().frameCount);
    }
}

class SequencerTest : public ::testing::Test {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Frame(kFrame);
    }

    // Must stay first: the object and its component are created from it when the members below are
    // initialised.
    World world;
    Object& object = world.CreateObject("host");
    Host& host = object.AddComponent<Host>();
};

// Three steps take three waits: "a0" comes from the start itself, "a1" and "a2" from two frames,
// and the third frame runs the end.
TEST_F(SequencerTest, RunsAtOnceToItsFirstWaitThenOncePerFrame) {
    std::vector<std::string> log;
    SequenceHandle handle = StartSequence(host, Log(&log, "a", 3));
    EXPECT_EQ(log, (std::vector<std::string>{"a0"}));
    EXPECT_TRUE(handle.running());
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "a1", "a2"}));
    Frames(1);
    EXPECT_EQ(log.back(), "a.end");
    EXPECT_FALSE(handle.running());
    EXPECT_EQ(world.System<Sequencer>().runningCount(), 0);
}

TEST_F(SequencerTest, RunsInStartOrderAndANestedStartRunsInsideItsStarter) {
    std::vector<std::string> log;
    // Takes pointers and captures nothing, because captures of a coroutine lambda live in the
    // lambda object and not in the coroutine frame.
    auto starter = [](Host* h, std::vector<std::string>* out) -> Sequence {
        co_await NextFrame();
        out->push_back("outer.before");
        StartSequence(*h, Log(out, "inner", 1));
        out->push_back("outer.after");
    };
    StartSequence(host, starter(&host, &log));
    StartSequence(host, Log(&log, "b", 2));
    log.clear();
    Frames(1);
    // The inner routine runs up to its wait in the middle of the outer step, and is not resumed
    // again in that frame. In the next one it comes after "b", which was started earlier.
    EXPECT_EQ(log, (std::vector<std::string>{"outer.before", "inner0", "outer.after", "b1"}));
    log.clear();
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"b.end", "inner.end"}));
}

// A frame length, a wait and the frame in which that wait must end. With frames of 0.2 s a wait of
// 0.5 s ends in frame 3, as two frames only reach 0.4 s.
struct WaitCase {
    float frameTime;
    float seconds;
    int64_t expectedFrame;
};

class SequencerWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(SequencerWaitTest, AWaitEndsInTheFirstFrameThatReachesIt) {
    const WaitCase c = GetParam();
    World world;
    Host& host = world.CreateObject("host").AddComponent<Host>();
    std::vector<int64_t> game, unscaled;
    StartSequence(host, TimedWaits(&world, false, c.seconds, &game));
    StartSequence(host, TimedWaits(&world, true, c.seconds, &unscaled));
    // Runs exactly the expected number of frames, so a wait that ends too late leaves its list
    // empty and one that ends too early records a lower number.
    for (int64_t i = 0; i < c.expectedFrame; ++i)
        world.Frame(c.frameTime);
    ASSERT_EQ(game.size(), 1u);
    EXPECT_EQ(game[0], c.expectedFrame);
    ASSERT_EQ(unscaled.size(), 1u);
    EXPECT_EQ(unscaled[0], c.expectedFrame);
}

INSTANTIATE_TEST_SUITE_P(Waits, SequencerWaitTest,
                         ::testing::Values(WaitCase{1.0f / 60, 0.5f, 30}, WaitCase{1.0f / 60, 2.0f, 120},
                                           // 0.02f sums to a hair under 0.3f: the slack absorbs it
                                           WaitCase{0.02f, 0.3f, 15}, WaitCase{0.2f, 0.5f, 3},
                                           // A zero wait still yields the frame
                                           WaitCase{0.1f, 0.0f, 1}));

// The unscaled waits end at frames 30 and 60, within the 15 + 60 frames run so far. The game wait
// had 15 of its 30 frames left when time stopped, so it ends at 75 + 15 = 90.
TEST_F(SequencerTest, GameWaitsFreezeAtTimeScaleZeroWhileUnscaledWaitsRunOn) {
    std::vector<int64_t> game, unscaled;
    StartSequence(host, TimedWaits(&world, false, 0.5f, &game));
    StartSequence(host, TimedWaits(&world, true, 0.5f, &unscaled));
    Frames(15); // a quarter second in
    world.time().timeScale = 0;
    Frames(60);
    EXPECT_TRUE(game.empty());
    EXPECT_EQ(unscaled, (std::vector<int64_t>{30, 60}));
    world.time().timeScale = 1;
    Frames(15);
    EXPECT_EQ(game, (std::vector<int64_t>{90}));
}

TEST_F(SequencerTest, EndsWithItsOwnersDestructionAndFreesItsFrame) {
    int steps = 0;
    bool frameDestroyed = false;
    SequenceHandle handle = StartSequence(host, CountFrames(&steps, &frameDestroyed));
    Frames(2);
    // One step at the start and one for each of the two frames.
    EXPECT_EQ(steps, 3);
    world.Destroy(object);
    Frames(3);
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(frameDestroyed);
    EXPECT_FALSE(handle.running());
}

TEST_F(SequencerTest, EndsWhenItsObjectIsDeactivatedButNotWhenOnlyTheComponentIsDisabled) {
    int steps = 0;
    bool frameDestroyed = false;
    SequenceHandle handle = StartSequence(host, CountFrames(&steps, &frameDestroyed));
    host.SetEnabled(false);
    Frames(2);
    EXPECT_EQ(steps, 3);
    object.SetActive(false);
    Frames(2);
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(frameDestroyed);
    EXPECT_FALSE(handle.running());
    // Activating the object again must not bring the ended routine back.
    object.SetActive(true);
    Frames(1);
    EXPECT_EQ(steps, 3);
}

TEST_F(SequencerTest, AnInactiveOwnerStartsNothing) {
    object.SetActive(false);
    int steps = 0;
    bool frameDestroyed = false;
    SequenceHandle handle = StartSequence(host, CountFrames(&steps, &frameDestroyed));
    EXPECT_FALSE(handle.running());
    // Not even the part before the first wait may run. This also relies on the call to CountFrames
    // creating the routine without running it.
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(world.System<Sequencer>().runningCount(), 0);
}

TEST_F(SequencerTest, StopEndsOneSequenceAndStopAllEndsOnlyTheOwnersOwn) {
    Host& other = world.CreateObject("other").AddComponent<Host>();
    int a = 0, b = 0, c = 0;
    bool aGone = false, bGone = false, cGone = false;
    SequenceHandle ha = StartSequence(host, CountFrames(&a, &aGone));
    SequenceHandle hb = StartSequence(host, CountFrames(&b, &bGone));
    SequenceHandle hc = StartSequence(other, CountFrames(&c, &cGone));
    StopSequence(ha);
    // Stopping from outside frees the frame at once, without waiting for the next world frame.
    EXPECT_TRUE(aGone);
    EXPECT_FALSE(ha.running());
    Frames(1);
    StopAllSequences(host);
    Frames(2);
    // The first routine was stopped right after its start, the second saw one frame before the
    // owner's routines were stopped, and the third saw all 3 frames: 1, 1 + 1 and 1 + 3 steps.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 4);
    EXPECT_TRUE(bGone);
    EXPECT_FALSE(cGone);
    EXPECT_FALSE(hb.running());
    EXPECT_TRUE(hc.running());
    StopSequence(ha); // a stale handle does nothing
    EXPECT_TRUE(hc.running());
    StopSequence(hc);
    EXPECT_TRUE(cGone);
}

// Stops itself, or destroys its owner, from inside a step: it runs on to its next wait and ends
// there; the sanitizer build checks that nothing touches the frame after that.
Sequence StopsItself(SequenceHandle* self, int* steps, bool* frameDestroyed) {
    FrameProbe probe{frameDestroyed};
    // This wait must come before the handle is used: the test's variable is assigned only when
    // StartSequence returns, which happens at the first wait.
    co_await NextFrame();
    ++*steps;
    StopSequence(*self);
    ++*steps;
    co_await NextFrame();
    // Must not be reached. A count of 3 would mean that the stopped routine was resumed.
    ++*steps;
}

Sequence DestroysItsOwner(Host* owner, int* steps, bool* frameDestroyed) {
    FrameProbe probe{frameDestroyed};
    for (;;) {
        ++*steps;
        // The second step is the first one run from a world frame. The body still goes on to the
        // wait below, and the step count must then stay at 2.
        if (*steps == 2) owner->world().Destroy(owner->object());
        co_await NextFrame();
    }
}

TEST_F(SequencerTest, ASequenceThatStopsItselfEndsAtItsNextWait) {
    SequenceHandle self;
    int steps = 0;
    bool frameDestroyed = false;
    self = StartSequence(host, StopsItself(&self, &steps, &frameDestroyed));
    Frames(1);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(frameDestroyed);
    EXPECT_FALSE(self.running());
    Frames(2);
    EXPECT_EQ(steps, 2);
}

TEST_F(SequencerTest, ASequenceThatDestroysItsOwnerEndsWithIt) {
    int steps = 0;
    bool frameDestroyed = false;
    StartSequence(host, DestroysItsOwner(&host, &steps, &frameDestroyed));
    Frames(4);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(frameDestroyed);
}

TEST_F(SequencerTest, SceneUnloadFreesTheFramesOfTheOutgoingScene) {
    int steps = 0;
    bool frameDestroyed = false;
    // One scene whose builder adds nothing and reports success, so what the test sees comes from
    // the unloading.
    world.SetSceneSource(1, [](World&, int, std::string&) { return true; });
    StartSequence(host, CountFrames(&steps, &frameDestroyed));
    std::string error;
    ASSERT_TRUE(world.LoadSceneNow(0, error)) << error;
    EXPECT_TRUE(frameDestroyed);
    EXPECT_EQ(world.System<Sequencer>().runningCount(), 0);
}

Sequence Throws() {
    // The wait makes the exception come out of world.Frame; without it, the throw would happen
    // during the start.
    co_await NextFrame();
    throw std::runtime_error("boom");
}

TEST_F(SequencerTest, AnExceptionReachesTheFrameAndEndsTheSequence) {
    SequenceHandle handle = StartSequence(host, Throws());
    EXPECT_THROW(world.Frame(kFrame), std::runtime_error);
    EXPECT_FALSE(handle.running());
}

} // namespace
