/*
 * Drives the road through queued pointer moves and bus events, then checks its points, its slope
 * and spacing, and the speed signals that SpeedLog gathered. A drag sets the axis in one frame,
 * and the next physics step turns it into a new spacing and front, so many tests read the state
 * before they step. The level start opens growth and input, a boost pins the spacing, and a win or
 * game over ends both growth and input. Counts of log entries show when the road signals and when
 * it keeps silent.
 */
#include "RoadScene.h"

#include "road/IceRoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Engine::SplinePoint;

// Returns a copy in world space, so a shape taken before a step can be compared with the one after
// it.
std::vector<SplinePoint> Points(const Engine::SplinePath& path) {
    std::vector<SplinePoint> points;
    path.GetPointsWorld(points);
    return points;
}

// The front's z of 1.75 is seven gaps of 0.25 from the tail at 0.
TEST(RoadHandler, WaitsForTheLevelStartWithItsSceneShapeAndNoSignal) {
    RoadScene scene;
    scene.Press();
    scene.Drag(20, 30);
    EXPECT_FALSE(scene.road->growing());
    EXPECT_FLOAT_EQ(scene.road->slope(), 0);
    EXPECT_EQ(scene.Front(), (Vec3{0, RoadScene::kHeight, 1.75f}));
    EXPECT_EQ(scene.log->size(), 0u);
}

// Within a frame the physics step runs before the update, so a step uses the slope, spacing and
// axis that the last frame left.
TEST(RoadHandler, EachGrowingStepShiftsThePointsAndMovesTheFrontBySpacingAndSlope) {
    RoadScene scene;
    scene.StartLevel();
    scene.Press();
    for (int frame = 0; frame < 30; ++frame) {
        std::vector<SplinePoint> before = Points(*scene.path);
        // Read before the frame, because its physics step uses these values and its update then
        // replaces them. Frame 15 is the first to drag down, yet its step still uses the upward
        // axis of frame 14.
        float slope = scene.road->slope(), spacing = scene.road->spacing(), axis = scene.road->lastAxis();
        scene.Drag(frame < 15 ? 12.0f : -12.0f, 1);
        // Dragging up closes the spacing and dragging down opens it faster: an axis of 1.5 takes
        // off 0.01, one of -1.5 adds 0.015. The result stays within 0.2 to 0.6.
        float expected = std::clamp(spacing - axis / (axis > 0 ? 150.0f : 100.0f), 0.2f, 0.6f);
        EXPECT_FLOAT_EQ(scene.log->last(), expected) << "frame " << frame;

        std::vector<SplinePoint> after = Points(*scene.path);
        // Each point takes the place of the next one, so the old tail drops off. The last point
        // has no next one and is checked as the front.
        for (int i = 0; i + 1 < RoadScene::kPoints; ++i)
            EXPECT_EQ(after[i].position, before[i + 1].position) << "point " << i;
        Vec3 front = after.back().position, was = before.back().position;
        EXPECT_FLOAT_EQ(front.x, was.x);
        EXPECT_FLOAT_EQ(front.y, was.y + slope);
        EXPECT_FLOAT_EQ(front.z, was.z + expected);
        EXPECT_EQ(scene.road->frontPosition(), front);
    }
}

TEST(RoadHandler, RaisesTheSpacingOnEveryGrowingStep) {
    RoadScene scene;
    scene.StartLevel();
    scene.Press();
    scene.Drag(-8, 25);
    // The held finger adds 25 steps to the 25 dragged ones, and they must signal too, moving or
    // not.
    scene.Step(25);
    ASSERT_EQ(scene.log->size(), 50u);
    // Step numbers without a gap or a repeat mean exactly one signal for each physics step.
    for (size_t i = 0; i < scene.log->size(); ++i)
        EXPECT_EQ(scene.log->entries[i].step, scene.log->entries[0].step + static_cast<int64_t>(i));
    EXPECT_GT(scene.log->entries[24].spacing, RoadHandler::kRestSpacing);
}

TEST(RoadHandler, StillFingerRelaxesSlopeAndSpacingAndTheRoadRunsLevel) {
    RoadScene scene;
    scene.StartLevel();
    scene.Press();
    scene.Drag(10, 15);
    EXPECT_GT(scene.road->slope(), 0.01f);
    EXPECT_LT(scene.road->spacing(), 0.24f);
    scene.Step(100); // held, not moving: the axis reads 0
    EXPECT_EQ(scene.road->lastAxis(), 0);
    EXPECT_NEAR(scene.road->slope(), 0, 1e-4f);
    EXPECT_NEAR(scene.road->spacing(), RoadHandler::kRestSpacing, 1e-4f);
    // Only the slope goes back to 0; the height gained stays, and one more step must not change
    // it.
    float height = scene.Front().y;
    EXPECT_GT(height, RoadScene::kHeight + 1);
    scene.Step();
    EXPECT_NEAR(scene.Front().y, height, 1e-4f);
}

class AfterTheLift : public ::testing::TestWithParam<float> {};

// A flick at the moment of lifting pushes the spacing for the steps of that one frame at most;
// from then on the lifted finger drags nothing, and slope and spacing settle back to rest.
TEST_P(AfterTheLift, TheSpacingReturnsToRest) {
    float pixels = GetParam();
    RoadScene scene;
    scene.StartLevel();
    scene.Press();
    scene.Drag(pixels, 10);
    // An upward drag lowers the spacing and a downward one raises it, so the sign lets one check
    // serve both: at 6 pixels the spacing must be more than 0.015 below rest, at -6 as far above.
    float pull = pixels > 0 ? -1.0f : 1.0f;
    ASSERT_GT((scene.road->spacing() - RoadHandler::kRestSpacing) * pull, 0.015f);
    scene.Release();
    // The release lands in the first of these frames, whose physics step still uses the last
    // drag's axis. The steady way back is therefore measured only from the entries after both.
    scene.Step(2);
    EXPECT_EQ(scene.road->lastAxis(), 0);
    size_t lifted = scene.log->size();
    scene.Step(100);
    EXPECT_NEAR(scene.road->slope(), 0, 1e-4f);
    EXPECT_NEAR(scene.road->spacing(), RoadHandler::kRestSpacing, 1e-3f);
    // The way back is steady: each step's signal is nearer rest than the one before.
    for (size_t i = lifted + 1; i < scene.log->size(); ++i)
        EXPECT_LE(std::abs(scene.log->entries[i].spacing - RoadHandler::kRestSpacing),
                  std::abs(scene.log->entries[i - 1].spacing - RoadHandler::kRestSpacing) + 1e-6f)
            << "step " << i - lifted;
}

INSTANTIATE_TEST_SUITE_P(UpAndDown, AfterTheLift, ::testing::Values(6.0f, -6.0f));

// One drag direction with the limits it must end on. Height and spacing run opposite ways: a climb
// ends at the greatest height with the least spacing.
struct LongDrag {
    const char* name;
    float pixelsPerFrame;
    float bandEdgeHeight;
    float bandEdgeSpacing;
};

// GoogleTest finds this by the argument's namespace and prints the name for the parameter instead
// of its bytes.
void PrintTo(const LongDrag& drag, std::ostream* out) {
    *out << drag.name;
}

class LongDrags : public ::testing::TestWithParam<LongDrag> {};

TEST_P(LongDrags, KeepEveryPlacedPointAndTheSpacingWithinTheirBands) {
    const LongDrag& drag = GetParam();
    RoadScene scene;
    scene.StartLevel();
    scene.Press();
    for (int frame = 0; frame < 150; ++frame) {
        scene.Drag(drag.pixelsPerFrame, 1);
        for (const SplinePoint& p : Points(*scene.path)) {
            ASSERT_GE(p.position.y, IceRoad::kMinHeight) << "frame " << frame;
            ASSERT_LE(p.position.y, IceRoad::kMaxHeight) << "frame " << frame;
        }
    }
    // Exact comparison, as a clamped value is the limit itself and not merely close to it.
    EXPECT_EQ(scene.Front().y, drag.bandEdgeHeight);
    // The tail gets there only after the front's height has been handed down through all eight
    // points.
    EXPECT_EQ(Points(*scene.path).front().position.y, drag.bandEdgeHeight);
    for (const SpeedLog::Entry& e : scene.log->entries) {
        EXPECT_GE(e.spacing, IceRoad::kMinSpacing);
        EXPECT_LE(e.spacing, IceRoad::kMaxSpacing);
    }
    EXPECT_EQ(scene.log->last(), drag.bandEdgeSpacing);
}

INSTANTIATE_TEST_SUITE_P(Directions, LongDrags,
                         ::testing::Values(LongDrag{"Climb", 30, IceRoad::kMaxHeight, IceRoad::kMinSpacing},
                                           LongDrag{"Dive", -30, IceRoad::kMinHeight, IceRoad::kMaxSpacing}));

// The signal is counted apart from the spacing: each boost event sends one at once, while the
// boosted steps between them send none.
TEST(RoadHandler, BoostHoldsTheSpacingAtExactlyItsValueWhateverTheDrag) {
    RoadScene scene;
    scene.StartLevel();
    scene.Press();
    scene.Drag(-20, 10);
    size_t before = scene.log->size();
    scene.bus().ONOnSpeedBoost(true);
    ASSERT_EQ(scene.log->size(), before + 1);
    EXPECT_EQ(scene.log->last(), RoadHandler::kBoostSpacing);
    for (int frame = 0; frame < 60; ++frame) {
        float z = scene.Front().z;
        scene.Drag(frame < 30 ? -20.0f : 20.0f, 1);
        EXPECT_EQ(scene.road->spacing(), RoadHandler::kBoostSpacing);
        EXPECT_FLOAT_EQ(scene.Front().z, z + RoadHandler::kBoostSpacing);
    }
    EXPECT_EQ(scene.log->size(), before + 1);

    // The value does not change, but the event is still answered with a signal.
    scene.bus().ONOnSpeedBoost(true); // a second pickup while boosted
    EXPECT_EQ(scene.log->size(), before + 2);
    EXPECT_EQ(scene.log->last(), RoadHandler::kBoostSpacing);
    EXPECT_EQ(scene.road->spacing(), RoadHandler::kBoostSpacing);

    scene.bus().ONOnSpeedBoost(false);
    EXPECT_EQ(scene.log->size(), before + 3);
    EXPECT_EQ(scene.log->last(), RoadHandler::kRestSpacing);
    // With the boost over, growing steps signal again.
    scene.Step();
    EXPECT_EQ(scene.log->size(), before + 4);
}

// Wraps a bus call, so that the three ways a race can end share one test.
struct StopEvent {
    const char* name;
    std::function<void(Managers::EventManager&)> raise;
};

void PrintTo(const StopEvent& stop, std::ostream* out) {
    *out << stop.name;
}

class StopEvents : public ::testing::TestWithParam<StopEvent> {};

TEST_P(StopEvents, StopTheRoadAndSignalRestEachTimeTheyArrive) {
    RoadScene scene;
    scene.StartLevel();
    scene.Press();
    scene.Drag(-15, 10);
    size_t before = scene.log->size();
    GetParam().raise(scene.bus());
    ASSERT_EQ(scene.log->size(), before + 1);
    EXPECT_EQ(scene.log->last(), RoadHandler::kRestSpacing);
    EXPECT_FALSE(scene.road->growing());
    EXPECT_FALSE(scene.road->inputEnabled());

    std::vector<SplinePoint> shape = Points(*scene.path);
    // The pointer is still down and moving, so only the stopped road can explain the silence and
    // the unchanged points.
    scene.Drag(-15, 20);
    EXPECT_EQ(scene.log->size(), before + 1);
    std::vector<SplinePoint> still = Points(*scene.path);
    for (size_t i = 0; i < shape.size(); ++i)
        EXPECT_EQ(still[i].position, shape[i].position);

    // A stop that finds the road already stopped must signal rest again rather than return early.
    GetParam().raise(scene.bus());
    EXPECT_EQ(scene.log->size(), before + 2);
    EXPECT_EQ(scene.log->last(), RoadHandler::kRestSpacing);
}

INSTANTIATE_TEST_SUITE_P(
    Events, StopEvents,
    ::testing::Values(StopEvent{"Win", [](Managers::EventManager& bus) { bus.ONOnWinCondition(); }},
                      StopEvent{"GameOver", [](Managers::EventManager& bus) { bus.ONOnGameOver(); }},
                      StopEvent{"OpponentWin", [](Managers::EventManager& bus) { bus.ONOnOpponentWin(); }}));

// Calls the bus directly to open and close the gate while the queued press keeps the pointer down
// for the input system, so a zero axis comes from the gate and not from a lifted finger.
TEST(RoadHandler, PointerEventsGateTheDragOnlyWhileTheRoadGrows) {
    RoadScene scene;
    scene.bus().ONOnPointerDown({270, 480});
    EXPECT_FALSE(scene.road->inputEnabled());

    scene.StartLevel();
    // The level start opens the gate by itself, before any press.
    EXPECT_TRUE(scene.road->inputEnabled());
    scene.Press();
    // Lets the queued press land before the gate is closed; otherwise it would arrive in the first
    // drag frame.
    scene.Step();
    scene.bus().ONOnPointerUp({270, 480});
    EXPECT_FALSE(scene.road->inputEnabled());
    scene.Drag(20, 10);
    EXPECT_EQ(scene.road->lastAxis(), 0);
    EXPECT_EQ(scene.road->slope(), 0);
    scene.bus().ONOnPointerDown({270, 480});
    EXPECT_TRUE(scene.road->inputEnabled());
    scene.Drag(20, 1);
    EXPECT_FLOAT_EQ(scene.road->lastAxis(), 20 * Engine::Input::kAxisScale);

    scene.bus().ONOnGameOver();
    // Once the road has stopped, a press no longer opens the gate, just as before the start.
    scene.bus().ONOnPointerDown({270, 480});
    EXPECT_FALSE(scene.road->inputEnabled());
}

} // namespace
