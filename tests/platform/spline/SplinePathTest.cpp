/*
 * Exercises a spline path through its public calls: editing points and handles in world space,
 * sampling by parameter and by distance, projection, rebuilds that carry segments over, rebuild
 * listeners and loading from scene JSON. A typical test places points, calls Rebuild and then
 * queries the curve, which answers from the last rebuild, so leaving Rebuild out would check the
 * old shape. The fixture's World owns the objects, and the tests hold references into it.
 * Comparisons mostly allow a tolerance for the trip through world space; the moving window test
 * compares floats exactly and picks its coordinates for that.
 */
#include "platform/spline/SplinePath.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/spline/SplineComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Engine;

namespace {

// The tolerance applies to each axis by itself, so 1e-4 lets two points lie up to about 1.7e-4
// apart. A failure is reported without ending the test.
void ExpectNear(Vec3 a, Vec3 b, float tolerance, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Exact float equality, for results that must come from the same arithmetic. Loosening it to a
// tolerance would hide a carried segment that drifts a little with each step.
void ExpectSame(Vec3 a, Vec3 b, const char* what = "") {
    EXPECT_EQ(a.x, b.x) << what;
    EXPECT_EQ(a.y, b.y) << what;
    EXPECT_EQ(a.z, b.z) << what;
}

class SplinePathTest : public ::testing::Test {
protected:
    // A path under a rotated, scaled and moved parent, so every world/local conversion matters.
    SplinePath& MakePath(SplineMode mode) {
        Object& parent = world.CreateObject("Parent");
        parent.transform().SetPosition({3, -1, 7});
        parent.transform().SetEulerAngles({10, 30, 0});
        // The scale differs per axis, so a handle offset cannot pass between world and local space
        // unchanged: a local z of 4 on the road is only 2 long in the world. A conversion that
        // skips the scale or the rotation shows up in the comparisons.
        parent.transform().SetLocalScale({2, 1, 0.5f});
        Object& road = world.CreateObject("Road", &parent.transform());
        road.transform().SetLocalPosition({0, 1, 0});
        auto& path = road.AddComponent<SplinePath>();
        // Set while the path has no points yet, so the first Rebuild of a test already works in
        // this mode.
        path.mode = mode;
        return path;
    }

    // A wavy road along z: the shape the game's roads take.
    void SetWavyPoints(SplinePath& path, int count) {
        std::vector<SplinePoint> points(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            points[static_cast<size_t>(i)].position = {0.3f * std::sin(i * 0.7f), 2 + std::sin(i * 0.4f),
                                                       i * 1.5f};
        path.SetPointsWorld(points);
        path.Rebuild();
    }

    World world;
};

// Positions move down by one index while the handle offsets stay with their index, and both must
// survive the conversion to local space and back.
TEST_F(SplinePathTest, ShiftingPointsKeepsEachPointsOwnHandleOffsets) {
    SplinePath& path = MakePath(SplineMode::Bezier);
    std::vector<SplinePoint> points(5);
    for (size_t i = 0; i < points.size(); ++i) {
        float f = static_cast<float>(i);
        // Both offsets depend on the index, so no two points share a pair and a handle that
        // travelled with its neighbour's position would be noticed.
        points[i] = {{f, f * f * 0.1f, f * 2}, {0.1f * f, -0.2f, -0.5f - f}, {-0.3f, 0.05f * f, 0.4f + f}};
    }
    path.SetPointsWorld(points);

    // One step of a road: each point takes the place of the one in front; the front moves ahead.
    std::vector<SplinePoint> inWorld;
    // Reads the handles along with the positions. Only the positions are overwritten below, so
    // each index hands back the offsets it had.
    path.GetPointsWorld(inWorld);
    for (size_t i = 0; i + 1 < inWorld.size(); ++i)
        inWorld[i].position = inWorld[i + 1].position;
    inWorld.back().position += Vec3{0, 0.5f, 2};
    path.SetPointsWorld(inWorld);
    path.Rebuild();

    for (int i = 0; i < path.pointCount(); ++i) {
        size_t at = static_cast<size_t>(i);
        // The last point has no successor and is checked against its own step: {4, 1.6, 8} moves
        // to {4, 2.1, 10}.
        Vec3 expected =
            at + 1 < points.size() ? points[at + 1].position : points[at].position + Vec3{0, 0.5f, 2};
        ExpectNear(path.GetPointWorld(i), expected, 1e-4f, "position");
        // Subtracting the point turns the handle's world position back into an offset, which is
        // how the points above were written.
        ExpectNear(path.GetHandleInWorld(i) - path.GetPointWorld(i), points[at].tangentIn, 1e-4f,
                   "in handle");
        ExpectNear(path.GetHandleOutWorld(i) - path.GetPointWorld(i), points[at].tangentOut, 1e-4f,
                   "out handle");
    }
    // The rebuilt curve starts at the shifted first point and leaves it along its own handle.
    ExpectNear(path.Sample(0).position, points[1].position, 1e-4f);
    // The first point keeps its own out handle {-0.3, 0, 0.4}, so the curve must leave along
    // {-0.6, 0, 0.8}.
    ExpectNear(path.Sample(0).tangent, points[0].tangentOut.Normalized(), 1e-4f);
}

// No Rebuild is needed here, because the point and handle getters read the edited points and not
// the built curve.
TEST_F(SplinePathTest, SinglePointMovesCarryTheirHandlesAndHandlesMoveAlone) {
    SplinePath& path = MakePath(SplineMode::Bezier);
    path.SetPointCount(2);
    path.SetPointWorld(0, {0, 0, 0});
    path.SetHandleOutWorld(0, {0, 1, 1});
    path.SetHandleInWorld(0, {0, -1, -1});
    // Moving the point shifts both handles by the same amount: the out handle at {0, 1, 1} ends at
    // {5, 3, 1}. Moving a handle afterwards leaves the point and the opposite handle where they
    // are, so the two are not mirrored.
    path.SetPointWorld(0, {5, 2, 0});
    ExpectNear(path.GetPointWorld(0), {5, 2, 0}, 1e-4f);
    ExpectNear(path.GetHandleOutWorld(0), {5, 3, 1}, 1e-4f);
    ExpectNear(path.GetHandleInWorld(0), {5, 1, -1}, 1e-4f);
    path.SetHandleOutWorld(0, {6, 2, 0});
    ExpectNear(path.GetPointWorld(0), {5, 2, 0}, 1e-4f);
    ExpectNear(path.GetHandleInWorld(0), {5, 1, -1}, 1e-4f);
}

// The gaps of 4 and 6 are uneven on purpose, so that parameter and distance disagree: t = 0.5 is
// the middle point at z = 4, while half the length would be z = 5.
TEST_F(SplinePathTest, StraightPathSamplesByParameterAndDistance) {
    SplinePath& path = MakePath(SplineMode::Auto);
    path.SetPointCount(3);
    path.SetPointWorld(0, {1, 2, 0});
    path.SetPointWorld(1, {1, 2, 4});
    path.SetPointWorld(2, {1, 2, 10});
    path.Rebuild();
    EXPECT_NEAR(path.Length(), 10, 1e-3f);
    ExpectNear(path.Sample(0.5f).position, {1, 2, 4}, 1e-4f); // each segment an equal share of t
    for (float d : {0.0f, 2.5f, 4.0f, 7.0f, 10.0f}) {
        SplineSample s = path.SampleAtDistance(d);
        ExpectNear(s.position, {1, 2, d}, 2e-3f, "at distance");
        ExpectNear(s.tangent, {0, 0, 1}, 1e-4f, "tangent");
        EXPECT_FLOAT_EQ(s.distance, d);
    }
    // Distances and parameters outside the path clamp to its ends instead of extrapolating.
    ExpectNear(path.SampleAtDistance(-3).position, {1, 2, 0}, 1e-4f);
    ExpectNear(path.SampleAtDistance(99).position, {1, 2, 10}, 1e-4f);
    ExpectNear(path.Sample(2).position, {1, 2, 10}, 1e-4f);
}

TEST_F(SplinePathTest, BezierQuarterCircleHasTheCirclesLengthAndRadius) {
    SplinePath& path = MakePath(SplineMode::Bezier);
    const float r = 10, k = 0.5522847f * r; // the handle length that best fits a circle
    path.SetPointsWorld({{{r, 0, 0}, {}, {0, 0, k}}, {{0, 0, r}, {k, 0, 0}, {}}});
    path.Rebuild();
    // The quarter circle is about 15.708 long and 0.014% of that is about 0.0022, so the bound
    // leaves roughly 0.0018 for error in measuring the curve.
    EXPECT_NEAR(path.Length(), 3.14159265f * r / 2, 0.004f); // the cubic runs 0.014% long
    // The cubic stays within 0.03% of the circle; on a circle the tangent is square to the radius.
    for (float t = 0; t <= 1.0f; t += 0.05f) {
        SplineSample s = path.Sample(t);
        EXPECT_NEAR(s.position.Length(), r, 0.003f) << t;
        EXPECT_NEAR(Vec3::Dot(s.tangent, s.position.Normalized()), 0, 2e-3f) << t;
    }
}

TEST_F(SplinePathTest, AutoHandlesPassThroughEveryPointSmoothlyWithoutOvershoot) {
    SplinePath& path = MakePath(SplineMode::Auto);
    // Uneven gaps along z: handles a sixth of the chord across both neighbours (the textbook
    // Catmull-Rom) would run this curve backwards before the short gaps.
    std::vector<float> zs{0, 0.2f, 5, 5.3f, 12}, ys{0, 0.3f, 1, 0.8f, 0};
    std::vector<SplinePoint> points;
    for (size_t i = 0; i < zs.size(); ++i)
        points.push_back({{0, ys[i], zs[i]}, {}, {}});
    path.SetPointsWorld(points);
    path.Rebuild();
    // Each segment takes an equal share of t however long it is, so with five points, point i is
    // found at t = i / 4.
    int n = path.pointCount();
    for (int i = 0; i < n; ++i)
        ExpectNear(path.Sample(static_cast<float>(i) / (n - 1)).position,
                   points[static_cast<size_t>(i)].position, 1e-4f, "through the point");
    for (int i = 1; i + 1 < n; ++i) {
        Vec3 in = path.GetPointWorld(i) - path.GetHandleInWorld(i),
             out = path.GetHandleOutWorld(i) - path.GetPointWorld(i);
        // Only the directions are compared; with uneven gaps the two handles of a point may differ
        // in length.
        ExpectNear(in.Normalized(), out.Normalized(), 1e-4f, "one heading on both sides");
    }
    // Starts below the first z of 0 so that the first comparison passes. The step of 0.002 gives
    // about 125 samples per segment, close enough together to catch a short run backwards.
    float lastZ = -1;
    for (float t = 0; t <= 1.0f; t += 0.002f) {
        float z = path.Sample(t).position.z;
        EXPECT_GE(z, lastZ - 1e-4f) << t;
        lastZ = z;
    }
}

TEST_F(SplinePathTest, ProjectionAndSamplingAgree) {
    SplinePath& path = MakePath(SplineMode::Auto);
    SetWavyPoints(path, 12);
    for (float t : {-0.5f, 0.0f, 0.013f, 0.25f, 0.5f, 0.61f, 0.999f, 1.0f, 1.5f}) {
        SplineSample s = path.Sample(t);
        // The position-only call must agree bit for bit with the full sample, also for t outside 0
        // to 1.
        ExpectSame(path.PositionAt(t), s.position, "the position alone");
        // Past the ends the sample lies on an end point, which projects to t = 0 or 1 and never to
        // the t that was asked for.
        if (t < 0 || t > 1) continue;
        SplineSample p = path.Project(s.position);
        EXPECT_NEAR(p.t, t, 1e-3f) << t;
        EXPECT_NEAR(p.distance, s.distance, 2e-3f) << t;
        ExpectNear(p.position, s.position, 1e-3f, "on the path");
        // A point beside the road projects back onto the same place.
        Vec3 beside = s.position + Vec3::Cross(s.tangent, Vec3::Up()).Normalized() * 0.4f;
        // The offset is square to the tangent and small against the road's gentle bends, so the
        // nearest point on the path is still the sample it started from.
        ExpectNear(path.Project(beside).position, s.position, 2e-3f, "beside the path");
        // And distance is the same measure both ways.
        ExpectNear(path.SampleAtDistance(s.distance).position, s.position, 1e-3f, "by distance");
    }
    // Beyond the ends a point projects onto the ends.
    EXPECT_FLOAT_EQ(path.Project(path.Sample(0).position - Vec3{0, 0, 5}).t, 0);
    EXPECT_FLOAT_EQ(path.Project(path.Sample(1).position + Vec3{0, 0, 5}).t, 1);
}

TEST_F(SplinePathTest, QueriesReadTheLastRebuildUntilTheNext) {
    SplinePath& path = MakePath(SplineMode::Auto);
    SetWavyPoints(path, 4);
    float before = path.Length();
    path.SetPointWorld(3, path.GetPointWorld(3) + Vec3{0, 0, 10});
    EXPECT_FLOAT_EQ(path.Length(), before);
    unsigned count = path.rebuildCount();
    path.Rebuild();
    EXPECT_EQ(path.rebuildCount(), count + 1);
    // The last chord grows by just under 10. Asking for 9 leaves room for the other bends to
    // change as the handles are worked out again.
    EXPECT_GT(path.Length(), before + 9);
}

// Takes the path through no points, one point and three coinciding points, where lengths are zero
// and a direction cannot be derived from the points.
TEST_F(SplinePathTest, DegeneratePathsGiveFiniteAnswers) {
    SplinePath& path = MakePath(SplineMode::Bezier);
    path.Rebuild();
    EXPECT_EQ(path.Length(), 0);
    EXPECT_EQ(path.segmentCount(), 0);
    path.SetPointCount(1);
    path.SetPointWorld(0, {4, 5, 6});
    path.Rebuild();
    ExpectNear(path.Sample(0.7f).position, {4, 5, 6}, 1e-4f);
    ExpectSame(path.PositionAt(0.7f), path.Sample(0.7f).position);
    ExpectNear(path.Project({0, 0, 0}).position, {4, 5, 6}, 1e-4f);
    path.SetPointCount(3); // new points repeat the last: every segment has zero length
    path.Rebuild();
    for (float t : {0.0f, 0.3f, 1.0f}) {
        SplineSample s = path.Sample(t);
        ExpectNear(s.position, {4, 5, 6}, 1e-4f);
        // Normalising a zero vector would give no usable direction, so even a path without length
        // has to return a unit tangent.
        EXPECT_NEAR(s.tangent.Length(), 1, 1e-4f);
    }
    // The distance clamps to the total length, which is 0 here.
    EXPECT_EQ(path.SampleAtDistance(1).distance, 0);
}

// The road's step: every point takes its successor's place and a new front is laid ahead; through
// the world and back, the points keeping their own handles, or in the path's own space.
void MoveWindowOn(SplinePath& path, Vec3 frontStep, bool inPlace = false) {
    if (inPlace) {
        int last = path.pointCount() - 1;
        // Worked out before the shift, so the new front does not depend on what ShiftPoints leaves
        // in the last slot.
        Vec3 front = path.GetPointWorld(last) + frontStep;
        path.ShiftPoints();
        path.SetPointWorld(last, front);
        path.Rebuild();
        return;
    }
    std::vector<SplinePoint> points;
    path.GetPointsWorld(points);
    for (size_t i = 0; i + 1 < points.size(); ++i)
        points[i].position = points[i + 1].position;
    // The last entry still holds the old front, now the same as the one before it, so adding the
    // step places it one step ahead.
    points.back().position += frontStep;
    path.SetPointsWorld(points);
    path.Rebuild();
}

TEST_F(SplinePathTest, AWindowMovedOnByOnePointGivesExactlyWhatAFreshRebuildGives) {
    // Placed like the opponent's road, with points whose world round trip is exact.
    auto place = [&](const char* name) -> SplinePath& {
        // The object is only moved, never rotated or scaled, and its offsets, like the points and
        // steps, are binary fractions, so converting to local space and back loses nothing.
        Object& road = world.CreateObject(name);
        road.transform().SetPosition({-7, 0, -20});
        return road.AddComponent<SplinePath>();
    };
    SplinePath& path = place("Road");
    std::vector<SplinePoint> points(12);
    for (size_t i = 0; i < points.size(); ++i)
        points[i].position = {0, 0.25f * static_cast<float>(i % 3), 1.5f * static_cast<float>(i)};
    path.SetPointsWorld(points);
    path.Rebuild();
    // Enough steps for the tables to run out of room behind them more than once.
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        // The first three steps go through the world and the rest shift in place, so both routes
        // must carry segments and match the fresh path.
        MoveWindowOn(path, {0, step % 2 ? 0.5f : -0.75f, 1.25f}, step >= 3);
        ASSERT_TRUE(path.Carried(1));
        EXPECT_FALSE(path.Carried(0)); // its first point lost the neighbour behind it
        // Twelve points make eleven segments. Segment 8 joins points 8 and 9, whose neighbours 7
        // to 10 were all there before the step, so it can be carried. Segment 9 ends at point 10,
        // whose neighbour 11 is the new front.
        EXPECT_TRUE(path.Carried(path.segmentCount() - 3));
        EXPECT_FALSE(path.Carried(path.segmentCount() - 2)); // its handle turns towards the new front

        // A new path has no earlier rebuild to carry from, so it computes every segment. Its
        // points are copied in local space, which avoids another conversion.
        SplinePath& fresh = place("Fresh");
        fresh.SetPointCount(path.pointCount());
        for (int i = 0; i < path.pointCount(); ++i)
            fresh.SetPoint(i, path.GetPoint(i));
        fresh.Rebuild();
        EXPECT_EQ(path.Length(), fresh.Length());
        for (int i = 0; i < path.pointCount(); ++i) {
            ExpectSame(path.GetPoint(i).tangentIn, fresh.GetPoint(i).tangentIn, "handle in");
            ExpectSame(path.GetPoint(i).tangentOut, fresh.GetPoint(i).tangentOut, "handle out");
        }
        for (int k = 0; k <= 64; ++k) {
            SplineSample a = path.Sample(k / 64.0f), b = fresh.Sample(k / 64.0f);
            ExpectSame(a.position, b.position, "position");
            ExpectSame(a.tangent, b.tangent, "tangent");
            EXPECT_EQ(a.distance, b.distance) << k;
            Vec3 near = a.position + Vec3{0.4f, -0.3f, 0.2f};
            ExpectSame(path.Project(near).position, fresh.Project(near).position, "projection");
            float along = path.Length() * static_cast<float>(k) / 64;
            ExpectSame(path.SampleAtDistance(along).position, fresh.SampleAtDistance(along).position,
                       "by distance");
        }
    }
    // Anything else that changed rebuilds everything.
    path.transform().SetPosition({-7, 0.5f, -20});
    // Segments built at the old placement no longer fit the world, so even segment 1, which was
    // carried in every step above, has to be built again.
    MoveWindowOn(path, {0, 0, 1});
    EXPECT_FALSE(path.Carried(1));
}

// A listener is registered as a component, so the count lives in one and each listener can be
// checked separately.
struct Counter : Component {
    int calls = 0;
};

TEST_F(SplinePathTest, RebuildTellsLiveListenersOnce) {
    SplinePath& path = MakePath(SplineMode::Auto);
    Object& a = world.CreateObject("a");
    Object& b = world.CreateObject("b");
    auto& ca = a.AddComponent<Counter>();
    auto& cb = b.AddComponent<Counter>();
    // The callback gets its listener back as a plain Component; the cast holds because only
    // Counters are registered with it.
    auto count = [](Component& c, SplinePath&) { ++static_cast<Counter&>(c).calls; };
    path.AddRebuildListener(ca, count);
    path.AddRebuildListener(ca, count); // one entry per listener
    path.AddRebuildListener(cb, count);
    path.Rebuild();
    EXPECT_EQ(ca.calls, 1);
    EXPECT_EQ(cb.calls, 1);
    path.RemoveRebuildListener(ca);
    world.Destroy(b);
    // Destroy takes effect in Frame, so the frame must run before the next Rebuild. From here on
    // cb refers to a destroyed component and must not be read.
    world.Frame(1.0f / 60); // b goes at the end of the frame
    path.Rebuild();
    EXPECT_EQ(ca.calls, 1);
}

TEST(SplinePathContent, ReadsModeAndPointsAndRejectsAnUnknownMode) {
    // The loader finds component types by name in the registry, so SplinePath has to be registered
    // before the scene is built.
    RegisterSplineComponents(ComponentRegistry::Instance());
    World world;
    std::string error;
    ASSERT_TRUE(SceneLoader::BuildSceneJson(
        world, Json::parse(R"({"objects": [{"name": "Road", "position": [0, 0, 10],
        "components": [{"type": "SplinePath", "mode": "bezier", "samplesPerSegment": 4, "points": [
            {"position": [0, 0, 0], "tangentOut": [0, 0, 1]}, {"position": [0, 0, 6], "tangentIn": [0, 0, -1]}]}]}]})"),
        "road.json", error))
        << error;
    auto* path = world.Find("Road")->GetComponent<SplinePath>();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->mode, SplineMode::Bezier);
    EXPECT_EQ(path->samplesPerSegment, 4);
    ASSERT_EQ(path->pointCount(), 2);
    // The object's z of 10, the point's 6 and the handle's -1 add up to 15.
    ExpectNear(path->GetHandleInWorld(1), {0, 0, 15}, 1e-5f);
    EXPECT_NEAR(path->Length(), 6, 1e-4f); // built on load, in world space
    ExpectNear(path->Sample(0).position, {0, 0, 10}, 1e-5f);

    World other;
    EXPECT_FALSE(SceneLoader::BuildSceneJson(
        other,
        Json::parse(
            R"({"objects": [{"name": "R", "components": [{"type": "SplinePath", "mode": "curvy"}]}]})"),
        "bad.json", error));
    // The message must name the file, the field and the accepted values, so that a content mistake
    // can be found from the text alone.
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find("mode"), std::string::npos) << error;
    EXPECT_NE(error.find("\"bezier\" or \"auto\""), std::string::npos) << error;
}

} // namespace
