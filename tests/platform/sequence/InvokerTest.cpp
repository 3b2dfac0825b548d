/*
 * Checks delayed and repeating calls that a component schedules under a name. The tests schedule
 * with Invoke or InvokeRepeating, step the world by fixed frames, and then look at how often and
 * in which frame the call ran. At 60 frames a second a delay turns directly into a frame count, so
 * 0.1 s is 6 frames. Calls belong to a pair of owner and name, and the cancelling tests probe both
 * halves of that pair.
 */
#include "platform/sequence/Invoker.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Engine;

namespace {

constexpr float kFrame = 1.0f / 60;

// The owner of the scheduled calls. GameOver notes the frame number, which shows when it ran as
// well as how often; the lambdas in the tests only count.
struct Caller : Component {
    std::vector<int64_t> gameOverFrames;
    int fires = 0;
    void GameOver() { gameOverFrames.push_back(world().time().frameCount); }
};

class InvokerTest : public ::testing::Test {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Frame(kFrame);
    }

    // The world must stay declared first, since the two references below are initialised from it
    // in order of declaration.
    World world;
    Object& object = world.CreateObject("caller");
    Caller& caller = object.AddComponent<Caller>();
};

// Scheduled after frame 1 with a delay of 30 frames, so the call is still waiting after frame 30
// and runs in frame 31. The last 60 frames show that it does not repeat.
TEST_F(InvokerTest, AMemberFunctionRunsOnceAfterItsDelayInGameTime) {
    Frames(1);
    Invoke(caller, "GameOver", &Caller::GameOver, 0.5f);
    EXPECT_TRUE(IsInvoking(caller, "GameOver"));
    EXPECT_FALSE(IsInvoking(caller, "Other"));
    Frames(29);
    EXPECT_TRUE(caller.gameOverFrames.empty());
    Frames(1);
    EXPECT_EQ(caller.gameOverFrames, (std::vector<int64_t>{31}));
    EXPECT_FALSE(IsInvoking(caller, "GameOver"));
    Frames(60);
    EXPECT_EQ(caller.gameOverFrames.size(), 1u);
}

// Even without a delay the call does not run inside Invoke, so a caller can finish its own work
// first.
TEST_F(InvokerTest, AZeroDelayRunsOnTheNextFrame) {
    Invoke(
        caller, "Fire", [&] { ++caller.fires; }, 0);
    EXPECT_EQ(caller.fires, 0);
    Frames(1);
    EXPECT_EQ(caller.fires, 1);
}

TEST_F(InvokerTest, TheDelayFreezesAtTimeScaleZero) {
    Invoke(caller, "GameOver", &Caller::GameOver, 0.25f);
    world.time().timeScale = 0;
    Frames(120);
    EXPECT_TRUE(caller.gameOverFrames.empty());
    EXPECT_TRUE(IsInvoking(caller, "GameOver"));
    world.time().timeScale = 1;
    Frames(15);
    // The frame count goes on while game time stands still: 120 frozen frames and then 15 frames
    // for the 0.25 s give 135.
    EXPECT_EQ(caller.gameOverFrames, (std::vector<int64_t>{135}));
}

// Two calls share the name "Fire", and one cancel by name has to remove both. The second half
// cancels without a name, which removes all calls of the owner.
TEST_F(InvokerTest, CancelledCallsDoNotRun) {
    Invoke(caller, "GameOver", &Caller::GameOver, 0.1f);
    Invoke(
        caller, "Fire", [&] { ++caller.fires; }, 0.1f);
    Invoke(
        caller, "Fire", [&] { ++caller.fires; }, 0.2f);
    CancelInvoke(caller, "Fire");
    EXPECT_FALSE(IsInvoking(caller, "Fire"));
    EXPECT_TRUE(IsInvoking(caller, "GameOver"));
    Frames(30);
    EXPECT_EQ(caller.fires, 0);
    EXPECT_EQ(caller.gameOverFrames.size(), 1u);

    Invoke(caller, "GameOver", &Caller::GameOver, 0.1f);
    Invoke(
        caller, "Fire", [&] { ++caller.fires; }, 0.1f);
    CancelInvoke(caller);
    EXPECT_FALSE(IsInvoking(caller));
    Frames(30);
    EXPECT_EQ(caller.fires, 0);
    // Still the one run from the first half of the test.
    EXPECT_EQ(caller.gameOverFrames.size(), 1u);
}

// Both calls have the same name, so only the owner tells them apart.
TEST_F(InvokerTest, CancelTouchesOnlyItsOwnersCalls) {
    Caller& other = world.CreateObject("other").AddComponent<Caller>();
    Invoke(caller, "GameOver", &Caller::GameOver, 0.1f);
    Invoke(other, "GameOver", &Caller::GameOver, 0.1f);
    CancelInvoke(caller, "GameOver");
    Frames(10);
    EXPECT_TRUE(caller.gameOverFrames.empty());
    EXPECT_EQ(other.gameOverFrames.size(), 1u);
}

TEST_F(InvokerTest, CallsEndWithTheirOwnerButRunWhileItIsDisabledOrInactive) {
    Caller& sleeper = world.CreateObject("sleeper").AddComponent<Caller>();
    // Counted in a local, because the caller is destroyed below and its own counter could no
    // longer be read.
    int doomedFires = 0;
    Invoke(
        caller, "Fire", [&] { ++doomedFires; }, 0.1f);
    Invoke(
        sleeper, "Fire", [&] { ++sleeper.fires; }, 0.1f);
    sleeper.SetEnabled(false);
    sleeper.object().SetActive(false);
    world.Destroy(object);
    Frames(10);
    EXPECT_EQ(doomedFires, 0);
    EXPECT_EQ(sleeper.fires, 1);
}

TEST_F(InvokerTest, RepeatingCallsKeepTheirRhythmUntilCancelledFromInside) {
    // First after 1 s, then every 2 s: at 1, 3, 5 and 7 s, cancelled by its fourth run.
    std::vector<int64_t> frames;
    InvokeRepeating(
        caller, "Blink",
        [&] {
            frames.push_back(world.time().frameCount);
            // Cancelling from inside the running call must stop the repeats. Without it, the 600
            // frames would leave time for a fifth run at frame 540.
            if (frames.size() == 4) CancelInvoke(caller, "Blink");
        },
        1.0f, 2.0f);
    Frames(600);
    EXPECT_EQ(frames, (std::vector<int64_t>{60, 180, 300, 420}));
    EXPECT_FALSE(IsInvoking(caller));
}

TEST_F(InvokerTest, ACallMayScheduleMoreCallsWhileItRuns) {
    std::vector<std::string> log;
    Invoke(
        caller, "First",
        [&] {
            log.push_back("first");
            // Enough calls to move the list under the one that is running.
            for (int i = 0; i < 200; ++i)
                Invoke(
                    caller, "Next", [&] { log.push_back("next"); }, 0);
            log.push_back("first.end");
        },
        0);
    Frames(1);
    // Calls with no delay that are added during a frame wait for the following one, so no "next"
    // appears yet. That frame then adds all 200, which makes 202 entries.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first.end"}));
    Frames(1);
    EXPECT_EQ(log.size(), 202u);
}

TEST_F(InvokerTest, NamesUpToTheLimitAreKeptWholeSoCancelTellsThemApart) {
    // Two names of the full length that differ only in their last character.
    std::string first(Invoker::kMaxNameLength, 'x');
    std::string second = first;
    second.back() = 'y';
    int firstRuns = 0, secondRuns = 0;
    Invoke(
        caller, first, [&] { ++firstRuns; }, 0.1f);
    Invoke(
        caller, second, [&] { ++secondRuns; }, 0.1f);
    Invoke(caller, "ShowSuccessScreen", &Caller::GameOver, 0.1f);
    CancelInvoke(caller, first);
    EXPECT_FALSE(IsInvoking(caller, first));
    EXPECT_TRUE(IsInvoking(caller, second));
    // A name that is merely the beginning of a scheduled one must not match, so names are compared
    // in full.
    EXPECT_FALSE(IsInvoking(caller, first.substr(0, first.size() - 1)));
    Frames(10);
    EXPECT_EQ(firstRuns, 0);
    EXPECT_EQ(secondRuns, 1);
    EXPECT_EQ(caller.gameOverFrames.size(), 1u);
}

// The exception has to come before anything is stored: no call may be left behind under a
// shortened name.
TEST_F(InvokerTest, ANameLongerThanTheLimitIsRefusedAndSchedulesNothing) {
    std::string name(Invoker::kMaxNameLength + 1, 'x');
    EXPECT_THROW(Invoke(caller, name, &Caller::GameOver, 0.1f), std::length_error);
    EXPECT_FALSE(IsInvoking(caller));
    Frames(10);
    EXPECT_TRUE(caller.gameOverFrames.empty());
}

TEST_F(InvokerTest, SchedulingWritesNoTrace) {
    std::string path = ::testing::TempDir() + "invoker_trace.jsonl";
    std::string error;
    ASSERT_TRUE(world.trace().Open(path, error)) << error;
    Invoke(caller, "GameOver", &Caller::GameOver, 0.05f);
    Invoke(
        caller, "Fire", [] {}, 0.05f);
    CancelInvoke(caller, "Fire");
    Frames(5);
    // Closed before reading, so that text still held in a buffer would reach the file and be
    // noticed.
    world.trace().Close();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "");
    // Shows that the file stayed empty although a call was scheduled and run while the trace was
    // open.
    EXPECT_EQ(caller.gameOverFrames.size(), 1u);
    std::remove(path.c_str());
}

} // namespace
