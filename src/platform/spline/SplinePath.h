#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Vec3.h"
#include "platform/spline/Affine.h"
#include "platform/spline/SlidingTable.h"

#include <memory>
#include <vector>

namespace Engine {

// How the curve runs between control points. Every segment is a cubic Bezier curve from one point
// to the next; the mode says where its two inner handles come from.
enum class SplineMode {
    Bezier, // each point's own handles, as content or code set them
    // Rebuild() sets every handle: along the line from the previous to the next point, a third of
    // the neighbouring gap long. Smooth through every point, and a short gap beside a long one
    // does not make the curve run back; the mode for paths whose points move every step. Handles
    // set by code are replaced at the next rebuild.
    Auto,
};

// Content names the mode "bezier" or "auto".
template <> struct FieldCodec<SplineMode> {
    static bool Read(const Json& j, SplineMode& v, LoadContext& ctx);
    static Json Write(SplineMode v, const SaveContext&) {
        return v == SplineMode::Bezier ? "bezier" : "auto";
    }
    static void Copy(SplineMode& d, const SplineMode& s, const CloneContext&) { d = s; }
};

// Content gives a table as an array, as it does a vector.
template <class T> struct FieldCodec<SlidingTable<T>> {
    static bool Read(const Json& j, SlidingTable<T>& v, LoadContext& ctx) {
        std::vector<T> items;
        if (!FieldCodec<std::vector<T>>::Read(j, items, ctx)) return false;
        v.resize(items.size());
        std::copy(items.begin(), items.end(), v.begin());
        return true;
    }
    static bool ReadCooked(CookedValue c, SlidingTable<T>& v, LoadContext& ctx) {
        std::vector<T> items;
        if (!FieldCodec<std::vector<T>>::ReadCooked(c, items, ctx)) return false;
        v.resize(items.size());
        std::copy(items.begin(), items.end(), v.begin());
        return true;
    }
    static Json Write(const SlidingTable<T>& v, const SaveContext& save) {
        return FieldCodec<std::vector<T>>::Write(std::vector<T>(v.begin(), v.end()), save);
    }
    static void Copy(SlidingTable<T>& d, const SlidingTable<T>& s, const CloneContext&) {
        d.resize(s.size());
        std::copy(s.begin(), s.end(), d.begin());
    }
};

// One control point in the path object's local space. The handles are offsets from the point, so
// moving a point carries both of them.
struct SplinePoint {
    Vec3 position;
    Vec3 tangentIn;  // handle towards the previous point
    Vec3 tangentOut; // handle towards the next point

    static void Describe(FieldList<SplinePoint>& f) {
        f.Add("position", &SplinePoint::position)
            .Add("tangentIn", &SplinePoint::tangentIn)
            .Add("tangentOut", &SplinePoint::tangentOut);
    }
};

// A place on a path, in world space.
struct SplineSample {
    Vec3 position;
    Vec3 tangent = Vec3::Forward(); // unit direction of travel
    float t = 0;                    // 0 at the first point, 1 at the last; each segment takes an equal share
    float distance = 0;             // along the path from the first point, world units
};

// A path through control points. The points are the source of truth and may be edited at any
// time; sampling, projection and length read the tables of the last Rebuild(), which runs once
// on Awake and then whenever the owner asks (a road edits all its points, then rebuilds once).
// The tables are in world space as the path's object stood at that rebuild. Rebuilding the same
// number of points again allocates nothing, and when every point took its successor's place since
// the last rebuild (a road's window moving on by one point) the segments that only moved along
// are carried over instead of computed again. Components that derive data from the path
// (ribbons) register to be told at the end of every rebuild.
class SplinePath : public Component {
public:
    SplineMode mode = SplineMode::Auto;
    int samplesPerSegment = 4; // resolution of the length table and of the projection's first guess

    static void Describe(FieldList<SplinePath>& f) {
        f.Add("mode", &SplinePath::mode)
            .Add("samplesPerSegment", &SplinePath::samplesPerSegment)
            .Add("points", &SplinePath::points_);
    }

    void Awake() override { Rebuild(); }

    // ---- control points; index 0 is the first ----
    [[nodiscard]] int pointCount() const { return static_cast<int>(points_.size()); }
    // New points repeat the last one (or sit at the origin); a shorter count drops from the end.
    void SetPointCount(int count);
    [[nodiscard]] const SplinePoint& GetPoint(int index) const { return points_.at(index); }
    void SetPoint(int index, const SplinePoint& point) { points_.at(index) = point; }

    [[nodiscard]] Vec3 GetPointWorld(int index) const;
    // Moves the point and both its handles by the same amount.
    void SetPointWorld(int index, Vec3 position);
    // World positions of the handle ends.
    [[nodiscard]] Vec3 GetHandleInWorld(int index) const;
    [[nodiscard]] Vec3 GetHandleOutWorld(int index) const;
    void SetHandleInWorld(int index, Vec3 position);
    void SetHandleOutWorld(int index, Vec3 position);

    // All points at once in world space, handles as world offsets: a caller that shifts positions
    // in the array keeps each point's own handles. Reuses `out`'s memory.
    void GetPointsWorld(std::vector<SplinePoint>& out) const;
    // Replaces the points (and their count) from world-space values.
    void SetPointsWorld(const std::vector<SplinePoint>& points);
    // Every point but the last takes its successor's place, handles and all; the last stays. In the
    // path's own space, so the points keep their bits and the next rebuild carries the window over
    // without looking at each point.
    void ShiftPoints();

    // Recomputes the curve and its tables now, then tells the listeners.
    void Rebuild();
    [[nodiscard]] unsigned rebuildCount() const { return rebuildCount_; }

    // ---- queries on the last rebuild ----
    [[nodiscard]] int segmentCount() const { return static_cast<int>(segments_.size()); }
    [[nodiscard]] float Length() const { return distances_.empty() ? 0.0f : distances_.back(); }
    // t is clamped to [0, 1].
    [[nodiscard]] SplineSample Sample(float t) const;
    // Sample(t).position alone, without the heading and the distance.
    [[nodiscard]] Vec3 PositionAt(float t) const;
    // distance is clamped to [0, Length()].
    [[nodiscard]] SplineSample SampleAtDistance(float distance) const;
    // The nearest place on the path to a world point.
    [[nodiscard]] SplineSample Project(Vec3 worldPoint) const;
    // The path object's up at the last rebuild, the reference for sideways directions.
    [[nodiscard]] Vec3 up() const { return up_; }

    // ---- the same, by segment: Sample(t) is SampleSegment on Locate(t) ----
    struct Spot {
        int segment = 0;
        float u = 0; // along the segment, 0 to 1
    };
    [[nodiscard]] Spot Locate(float t) const;
    [[nodiscard]] SplineSample SampleSegment(Spot spot) const { return Evaluate(spot.segment, spot.u); }
    [[nodiscard]] float DistanceAt(Spot spot) const { return DistanceAt(spot.segment, spot.u); }
    // Whether the last rebuild carried this segment over unchanged from the rebuild before, where
    // it was segment + 1: what derives from it can be carried over too.
    [[nodiscard]] bool Carried(int segment) const {
        Segments s = CarriedSegments();
        return segment >= s.first && segment < s.end;
    }
    // The segments Carried() holds for, [first, end): one run, or none.
    struct Segments {
        int first = 0;
        int end = 0;
    };
    [[nodiscard]] Segments CarriedSegments() const {
        return shifted_ ? Segments{1, static_cast<int>(points_.size()) - 3} : Segments{};
    }

    // `onRebuilt` runs at the end of every Rebuild() while `listener` lives; one entry per listener.
    using RebuildHandler = void (*)(Component& listener, SplinePath& path);
    void AddRebuildListener(Component& listener, RebuildHandler onRebuilt);
    void RemoveRebuildListener(Component& listener);

private:
    // One segment as the polynomial a u^3 + b u^2 + c u + d, u in [0, 1], in world space.
    struct Cubic {
        Vec3 a, b, c, d;
        [[nodiscard]] Vec3 Position(float u) const { return ((a * u + b) * u + c) * u + d; }
        [[nodiscard]] Vec3 Velocity(float u) const { return (a * (3 * u) + b * 2) * u + c; }
        [[nodiscard]] Vec3 Acceleration(float u) const { return a * (6 * u) + b * 2; }
    };
    struct Listener {
        Component* component;
        RebuildHandler onRebuilt;
        std::weak_ptr<Life> life;
    };

    // How the points stand against the last rebuild's.
    enum class Shift {
        None,
        Positions, // every point where its successor was
        Whole,     // every point as its successor was, handles and all
    };
    [[nodiscard]] Shift ShiftedByOne(const Affine& m) const;
    void SetAutoHandles(Shift shift);
    [[nodiscard]] SplineSample Evaluate(int segment, float u) const;
    [[nodiscard]] float DistanceAt(int segment, float u) const;
    [[nodiscard]] int Resolution() const { return samplesPerSegment < 1 ? 1 : samplesPerSegment; }

    SlidingTable<SplinePoint> points_;

    SlidingTable<Cubic> segments_;
    SlidingTable<Vec3> samples_;   // Resolution() per segment, plus the last point
    std::vector<float> distances_; // along the polyline of samples_, from the first
    SlidingTable<float> spans_;    // the length of each sample interval, summed into distances_
    Vec3 firstPoint_;              // for a path of a single point
    Vec3 up_ = Vec3::Up();
    Vec3 forward_ = Vec3::Forward();
    unsigned rebuildCount_ = 0;
    // The last rebuild's inputs: its points with their handles, its map and its resolution.
    SlidingTable<SplinePoint> built_;
    Affine builtMap_;
    int builtResolution_ = 0;
    bool shifted_ = false; // the last rebuild found its window moved on by one point
    std::vector<Listener> listeners_;
};

} // namespace Engine
