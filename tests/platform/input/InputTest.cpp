/*
 * Queues timestamped pointer events and checks what Input reports once World::Frame has moved the
 * clock past them. A queued event changes nothing until the frame that reaches its time, so the
 * tests queue first, run frames, then read. Edges and movement describe the latest frame alone,
 * while held and position carry over from one frame to the next.
 */
#include "platform/input/Input.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

constexpr float kFrame = 1.0f / 60;

PointerEvent At(double time, PointerEvent::Kind kind, float x, float y) {
    return PointerEvent{time, kind, Vec2(x, y)};
}

constexpr auto kDown = PointerEvent::Kind::Down;
constexpr auto kMove = PointerEvent::Kind::Move;
constexpr auto kUp = PointerEvent::Kind::Up;

// Reads the pointer from its own BeginFrame, as the interface's raycaster will.
struct EarlyReader : FrameSystem {
    explicit EarlyReader(World& w) : world(w) {}
    [[nodiscard]] int Order() const override { return -1000; }
    // True only if Input has already applied this frame's events when this system's turn comes.
    void BeginFrame() override { sawDown = world.System<Input>().wentDown(); }
    World& world;
    bool sawDown = false;
};

class InputTest : public ::testing::Test {
protected:
    World world;
    // Declared after world, which it is initialised from. Asking for the system here also creates
    // Input before any system a test adds.
    Input& input = world.System<Input>();
};

TEST_F(InputTest, EventsWaitForTheFrameTheyAreDueIn) {
    input.Queue(At(0.05, kDown, 100, 200));
    world.Frame(kFrame); // u = 0.0167
    world.Frame(kFrame); // u = 0.0333
    EXPECT_FALSE(input.held());
    world.Frame(kFrame); // u = 0.05
    EXPECT_TRUE(input.held());
    EXPECT_TRUE(input.wentDown());
    EXPECT_EQ(input.position(), Vec2(100, 200));
    // An edge lasts one frame: this one brings no event, so wentDown clears while held stays.
    world.Frame(kFrame);
    EXPECT_TRUE(input.held());
    EXPECT_FALSE(input.wentDown());
}

TEST_F(InputTest, ATapInsideOneFrameReportsBothEdgesAndEndsReleased) {
    input.Queue(At(0.001, kDown, 10, 10));
    // The release undoes held within the same frame, so the press survives only as an edge.
    input.Queue(At(0.002, kUp, 10, 10));
    world.Frame(kFrame);
    EXPECT_TRUE(input.wentDown());
    EXPECT_TRUE(input.wentUp());
    EXPECT_FALSE(input.held());
    world.Frame(kFrame);
    EXPECT_FALSE(input.wentUp());
}

TEST_F(InputTest, LateQueuedEarlierEventStillAppliesInTimeOrder) {
    // Queued out of order on purpose. Sorted by time, the press lands at y 100 and the release at
    // 300, which gives 200 of movement. In queue order the pointer would end up held.
    input.Queue(At(0.010, kUp, 0, 300));
    input.Queue(At(0.005, kDown, 0, 100));
    world.Frame(kFrame);
    EXPECT_FALSE(input.held());
    EXPECT_TRUE(input.wentUp());
    EXPECT_FLOAT_EQ(input.verticalMovement(), 200);
}

TEST_F(InputTest, AxisSumsTheFramesHeldMovementOnTheReferenceScale) {
    input.Queue(At(0, kDown, 270, 480));
    world.Frame(kFrame);
    EXPECT_FLOAT_EQ(input.VerticalAxis(), 0); // landing a finger is no movement
    input.Queue(At(0.02, kMove, 270, 500));
    input.Queue(At(0.03, kMove, 270, 528));
    world.Frame(kFrame);
    // Both moves add up: 500 - 480 = 20 and 528 - 500 = 28. The axis is a tenth of that sum.
    EXPECT_FLOAT_EQ(input.verticalMovement(), 48);
    EXPECT_FLOAT_EQ(input.VerticalAxis(), 4.8f);
    input.Queue(At(0.04, kMove, 270, 518));
    world.Frame(kFrame);
    // Movement carries on from the last frame's final y: 518 - 528 = -10 pixels, or -1 on the
    // axis.
    EXPECT_FLOAT_EQ(input.VerticalAxis(), -1.0f);
    world.Frame(kFrame);
    EXPECT_FLOAT_EQ(input.VerticalAxis(), 0);
}

TEST_F(InputTest, AxisDoesNotDependOnTheScreenHeight) {
    input.SetScreenSize(1080, 1920);
    input.Queue(At(0, kDown, 540, 960));
    input.Queue(At(0.01, kMove, 540, 1152)); // a tenth of the height, as 96 px of 960
    world.Frame(kFrame);
    // 192 of 1920 pixels equals 96 of 960, and a tenth of 96 is 9.6.
    EXPECT_FLOAT_EQ(input.VerticalAxis(), 9.6f);
}

TEST_F(InputTest, HoveringMovesThePointerButNotTheAxis) {
    input.Queue(At(0, kMove, 50, 50));
    input.Queue(At(0.01, kMove, 50, 400));
    world.Frame(kFrame);
    EXPECT_EQ(input.position(), Vec2(50, 400));
    EXPECT_FLOAT_EQ(input.VerticalAxis(), 0);
    EXPECT_FALSE(input.held());
}

TEST_F(InputTest, RunsOnUnscaledTimeWhileTheGameIsFrozen) {
    // Scaled time stands still now, so the event can only come due on the unscaled clock.
    world.time().timeScale = 0;
    input.Queue(At(0.01, kDown, 1, 1));
    world.Frame(kFrame);
    EXPECT_TRUE(input.wentDown());
}

TEST_F(InputTest, IsAppliedBeforeEveryOtherSystemsBeginFrame) {
    // Created after Input and with a low order of its own: Input must still come first.
    auto& early = world.System<EarlyReader>();
    input.Queue(At(0.01, kDown, 1, 1));
    world.Frame(kFrame);
    EXPECT_TRUE(early.sawDown);
}

TEST_F(InputTest, DeliveredEventsLeaveTheQueue) {
    for (int i = 0; i < 100; ++i)
        input.Queue(At(0.0001 * i, i % 2 ? kUp : kDown, 0, 0));
    // The hundred events before it end at 0.0099 s, inside the first frame of 0.0167 s. This one
    // is far from due and must be all that stays queued.
    input.Queue(At(10, kDown, 0, 0));
    world.Frame(kFrame);
    EXPECT_EQ(input.pendingCount(), 1u);
}

} // namespace
