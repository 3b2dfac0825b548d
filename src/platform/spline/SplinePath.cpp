/*
 * Turns local-space control points into world-space cubic segments with a table of running
 * lengths, and samples them by parameter, distance or nearest point. Those queries read what the
 * last Rebuild laid, so an edited point or a moved transform shows only after the next one. When
 * the points have merely moved up by one place, Rebuild slides its tables on and lays only the
 * segments at the two ends. Listeners are called last, once every table is ready.
 */
#include "platform/spline/SplinePath.h"

#include "platform/core/Transform.h"
#include "platform/spline/Affine.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Engine {

bool FieldCodec<SplineMode>::Read(const Json& j, SplineMode& v, LoadContext& ctx) {
    if (j == "bezier")
        v = SplineMode::Bezier;
    else if (j == "auto")
        v = SplineMode::Auto;
    else
        return ctx.Fail("expected \"bezier\" or \"auto\"");
    return true;
}

// ---- control points ----

void SplinePath::SetPointCount(int count) {
    // New points repeat the last one. It is copied out first, as growing the table can move the
    // storage a reference would point into. A negative count empties the path.
    SplinePoint fill = points_.empty() ? SplinePoint{} : points_.back();
    points_.resize(static_cast<size_t>(std::max(count, 0)), fill);
}

Vec3 SplinePath::GetPointWorld(int index) const {
    return transform().TransformPoint(points_.at(index).position);
}

void SplinePath::SetPointWorld(int index, Vec3 position) {
    points_.at(index).position = transform().InverseTransformPoint(position);
}

// Handles are stored as local offsets from their point, so the sum is transformed, not the offset
// alone.
Vec3 SplinePath::GetHandleInWorld(int index) const {
    const SplinePoint& p = points_.at(index);
    return transform().TransformPoint(p.position + p.tangentIn);
}

Vec3 SplinePath::GetHandleOutWorld(int index) const {
    const SplinePoint& p = points_.at(index);
    return transform().TransformPoint(p.position + p.tangentOut);
}

void SplinePath::SetHandleInWorld(int index, Vec3 position) {
    SplinePoint& p = points_.at(index);
    p.tangentIn = transform().InverseTransformPoint(position) - p.position;
}

void SplinePath::SetHandleOutWorld(int index, Vec3 position) {
    SplinePoint& p = points_.at(index);
    p.tangentOut = transform().InverseTransformPoint(position) - p.position;
}

void SplinePath::GetPointsWorld(std::vector<SplinePoint>& out) const {
    Affine m = Affine::LocalToWorld(transform());
    out.resize(points_.size());
    for (size_t i = 0; i < points_.size(); ++i) {
        const SplinePoint& p = points_[i];
        out[i] = {m.Point(p.position), m.Vector(p.tangentIn), m.Vector(p.tangentOut)};
    }
}

void SplinePath::SetPointsWorld(const std::vector<SplinePoint>& points) {
    Affine inv = Affine::LocalToWorld(transform()).Inverse();
    points_.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const SplinePoint& p = points[i];
        points_[i] = {inv.Point(p.position), inv.Vector(p.tangentIn), inv.Vector(p.tangentOut)};
    }
}

// Drops the first point and repeats the last: A B C D becomes B C D D. Slide leaves the last slot
// unset, hence the copy. Handles move along with their points, which lets Rebuild find a whole
// shift.
void SplinePath::ShiftPoints() {
    size_t n = points_.size();
    if (n < 2) return;
    points_.Slide(1);
    points_[n - 1] = points_[n - 2];
}

// ---- rebuild ----

// Every point but the last sits where its successor sat at the last rebuild, with nothing else
// changed. A point's auto handles then depend only on its two neighbours, and a segment only on
// its two points and their handles, so segment i is the old segment i + 1 for all but the first
// and the last three.
SplinePath::Shift SplinePath::ShiftedByOne(const Affine& m) const {
    size_t n = points_.size();
    // Points 1 to n - 3 keep both neighbours and so their handles; a segment needs both its ends
    // among them, which leaves 1 to n - 4. Below five points that range is empty. Another map or
    // resolution would make the stored world-space samples wrong.
    if (mode != SplineMode::Auto || n < 5 || built_.size() != n || builtResolution_ != Resolution() ||
        !m.SameBits(builtMap_))
        return Shift::None;
    // A point is nine floats, so one comparison of the whole block compares every bit.
    static_assert(sizeof(SplinePoint) == 9 * sizeof(float));
    if (std::memcmp(points_.begin(), built_.begin() + 1, (n - 1) * sizeof(SplinePoint)) == 0)
        return Shift::Whole;
    for (size_t i = 0; i + 1 < n; ++i)
        if (!SameBits(points_[i].position, built_[i + 1].position)) return Shift::None;
    return Shift::Positions;
}

void SplinePath::SetAutoHandles(Shift shift) {
    size_t n = points_.size();
    for (size_t i = 0; i < n; ++i) {
        if (shift != Shift::None && i >= 1 && i + 3 <= n) {
            if (shift == Shift::Whole) { // already its successor's
                // The loop's increment moves on to n - 2, the old last point, which now has a next
                // neighbour.
                i = n - 3;
                continue;
            }
            points_[i].tangentIn = built_[i + 1].tangentIn;
            points_[i].tangentOut = built_[i + 1].tangentOut;
            continue;
        }
        // Both handles lie along the line from the previous point to the next, each a third as
        // long as the distance to its neighbour: points at x = 0, 3 and 9 give the middle one -1
        // and +2. At an end the outer handle has zero length.
        Vec3 here = points_[i].position;
        Vec3 previous = i > 0 ? points_[i - 1].position : here;
        Vec3 next = i + 1 < n ? points_[i + 1].position : here;
        Vec3 direction = Unit(next - previous);
        points_[i].tangentIn = direction * (-Vec3::Distance(here, previous) / 3);
        points_[i].tangentOut = direction * (Vec3::Distance(next, here) / 3);
    }
}

void SplinePath::Rebuild() {
    Affine m = Affine::LocalToWorld(transform());
    // Must run before SetAutoHandles writes to the points and before built_ is replaced, as it
    // compares the two.
    Shift shift = ShiftedByOne(m);
    bool shifted = shifted_ = shift != Shift::None;
    if (mode == SplineMode::Auto) SetAutoHandles(shift);
    up_ = Unit(m.y);
    forward_ = Unit(m.z);
    firstPoint_ = points_.empty() ? m.origin : m.Point(points_[0].position);

    size_t n = points_.size();
    size_t segmentCount = n < 2 ? 0 : n - 1;
    int resolution = Resolution();
    auto res = static_cast<size_t>(resolution);
    size_t sampleCount = segmentCount == 0 ? 0 : segmentCount * res + 1;
    segments_.resize(segmentCount);
    samples_.resize(sampleCount);
    distances_.resize(sampleCount);
    spans_.resize(sampleCount);
    float step = 1.0f / static_cast<float>(resolution);
    // Two-point Gauss quadrature of the speed over each sample interval: chords would come out
    // short on every bend.
    const float nodeA = step * (0.5f - 0.2886751f), nodeB = step * (0.5f + 0.2886751f);
    // Segments 1 to n - 4 are the old ones a place further on: the tables slide on by a segment
    // before the others are laid, which read no table.
    if (shifted) {
        // In a shift the counts are unchanged, so the resizes above kept the old contents.
        segments_.Slide(1);
        samples_.Slide(res);
        spans_.Slide(res);
    }
    for (size_t i = 0; i < segmentCount; ++i) {
        size_t first = i * res;
        if (shifted && i >= 1 && i + 4 <= n) {
            i = n - 4; // the next laid is n - 3
            continue;
        }
        const SplinePoint& p = points_[i];
        const SplinePoint& q = points_[i + 1];
        Vec3 b0 = m.Point(p.position);
        Vec3 b1 = m.Point(p.position + p.tangentOut);
        Vec3 b2 = m.Point(q.position + q.tangentIn);
        Vec3 b3 = m.Point(q.position);
        // Bezier control points turned into the coefficients of a u^3 + b u^2 + c u + d, in world
        // space, so sampling needs no transform.
        const Cubic& c = segments_[i] = {b3 - b0 + (b1 - b2) * 3, (b2 - b1 * 2 + b0) * 3, (b1 - b0) * 3, b0};
        for (int j = 0; j < resolution; ++j) {
            float u = static_cast<float>(j) * step;
            samples_[first + j] = c.Position(u);
            spans_[first + j] =
                (c.Velocity(u + nodeA).Length() + c.Velocity(u + nodeB).Length()) * (step * 0.5f);
        }
    }
    // Summed afresh even after a shift, since the path's start has moved: spans 2 and 3 give
    // distances 0, 2 and 5.
    float along = 0;
    for (size_t k = 0; k + 1 < sampleCount; ++k) {
        distances_[k] = along;
        along += spans_[k];
    }
    if (sampleCount > 0) {
        // The loop samples each segment from u = 0 up to but not including 1, so the path's very
        // end is set here.
        samples_.back() = m.Point(points_.back().position);
        distances_.back() = along;
    }
    if (shifted) {
        // Points 1 to n - 4 are the last rebuild's a place further on, handles and all.
        built_.Slide(1);
        built_[0] = points_[0];
        std::copy(points_.end() - 3, points_.end(), built_.end() - 3);
    } else {
        built_.resize(n);
        std::copy(points_.begin(), points_.end(), built_.begin());
    }
    builtMap_ = m;
    builtResolution_ = resolution;

    // Counted before the handlers run: a RoadRibbon refresh compares rebuildCount() - 1 with the
    // rebuild it last laid. The loop rereads the size, so a listener added by a handler is called
    // in this same pass.
    ++rebuildCount_;
    // A handler may add or remove listeners; removals leave holes that are swept afterwards.
    for (size_t i = 0; i < listeners_.size(); ++i)
        if (listeners_[i].component && !listeners_[i].life.expired())
            listeners_[i].onRebuilt(*listeners_[i].component, *this);
    std::erase_if(listeners_, [](const Listener& l) { return !l.component || l.life.expired(); });
}

void SplinePath::AddRebuildListener(Component& listener, RebuildHandler onRebuilt) {
    for (Listener& l : listeners_)
        if (l.component == &listener) {
            l.onRebuilt = onRebuilt;
            return;
        }
    listeners_.push_back({&listener, onRebuilt, listener.life()});
}

// Only clears the entry, so a handler can remove listeners without shifting those still to be
// called; outside a rebuild the hole stays until the next one.
void SplinePath::RemoveRebuildListener(Component& listener) {
    for (Listener& l : listeners_)
        if (l.component == &listener) l.component = nullptr;
}

// ---- queries ----

float SplinePath::DistanceAt(int segment, float u) const {
    float s = (static_cast<float>(segment) + u) * static_cast<float>(Resolution());
    // Needs at least one segment, or the clamp's bounds cross. The cap lets the very end
    // interpolate: with 25 entries, s = 24 gives k = 23 and f = 1.
    int last = static_cast<int>(distances_.size()) - 2;
    int k = std::clamp(static_cast<int>(s), 0, last);
    float f = s - static_cast<float>(k);
    return distances_[k] + (distances_[k + 1] - distances_[k]) * f;
}

SplineSample SplinePath::Evaluate(int segment, float u) const {
    const Cubic& c = segments_[static_cast<size_t>(segment)];
    SplineSample s;
    s.position = c.Position(u);
    Vec3 tangent = Unit(c.Velocity(u));
    // A handle of zero length stalls the curve at its end; the chord still gives the heading.
    if (tangent.SqrLength() == 0) tangent = Unit(c.a + c.b + c.c);
    s.tangent = tangent.SqrLength() == 0 ? forward_ : tangent;
    s.t = (static_cast<float>(segment) + u) / static_cast<float>(segments_.size());
    s.distance = DistanceAt(segment, u);
    return s;
}

SplinePath::Spot SplinePath::Locate(float t) const {
    float count = static_cast<float>(segments_.size());
    // With 4 segments t = 0.6 gives segment 2 at u = 0.4; t = 1 would give segment 4, so it is
    // held to segment 3 at u = 1.
    float s = std::clamp(t, 0.0f, 1.0f) * count;
    int segment = std::max(std::min(static_cast<int>(s), static_cast<int>(segments_.size()) - 1), 0);
    return {segment, s - static_cast<float>(segment)};
}

SplineSample SplinePath::Sample(float t) const {
    if (segments_.empty()) return SplineSample{firstPoint_, forward_, 0, 0};
    return SampleSegment(Locate(t));
}

Vec3 SplinePath::PositionAt(float t) const {
    if (segments_.empty()) return firstPoint_;
    Spot spot = Locate(t);
    return segments_[static_cast<size_t>(spot.segment)].Position(spot.u);
}

SplineSample SplinePath::SampleAtDistance(float distance) const {
    if (segments_.empty()) return Sample(0);
    float d = std::clamp(distance, 0.0f, Length());
    // The entry before the first one beyond d starts the interval holding it: with distances 0, 2
    // and 5, d = 3 gives k = 1 and f = 1/3. At d = 5 the clamp picks the last interval, with f =
    // 1.
    auto above = std::upper_bound(distances_.begin(), distances_.end(), d);
    int last = static_cast<int>(distances_.size()) - 2;
    int k = std::clamp(static_cast<int>(above - distances_.begin()) - 1, 0, last);
    float span = distances_[k + 1] - distances_[k];
    float f = span > 0 ? std::clamp((d - distances_[k]) / span, 0.0f, 1.0f) : 0.0f;
    int resolution = Resolution();
    int segment = std::min(k / resolution, static_cast<int>(segments_.size()) - 1);
    float u = (static_cast<float>(k - segment * resolution) + f) / static_cast<float>(resolution);
    SplineSample s = Evaluate(segment, u);
    s.distance = d;
    return s;
}

SplineSample SplinePath::Project(Vec3 p) const {
    if (segments_.empty()) return Sample(0);
    // First guess: the nearest point on the polyline of samples.
    float best = std::numeric_limits<float>::max();
    size_t bestK = 0;
    float bestF = 0;
    for (size_t k = 0; k + 1 < samples_.size(); ++k) {
        Vec3 a = samples_[k];
        Vec3 ab = samples_[k + 1] - a;
        float length2 = ab.SqrLength();
        float f = length2 > 0 ? std::clamp(Vec3::Dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
        float d2 = (a + ab * f - p).SqrLength();
        if (d2 < best) {
            best = d2;
            bestK = k;
            bestF = f;
        }
    }
    int resolution = Resolution();
    int k = static_cast<int>(bestK);
    int segment = std::min(k / resolution, static_cast<int>(segments_.size()) - 1);
    float step = 1.0f / static_cast<float>(resolution);
    float local = static_cast<float>(k - segment * resolution);
    float u = (local + bestF) * step;
    // Then Newton's method on the curve, kept near the guess so it cannot run to another bend.
    const Cubic& c = segments_[static_cast<size_t>(segment)];
    // One sample interval either side of the guess's own, within this segment: at resolution 8 an
    // interval starting at 3/8 allows 2/8 to 5/8.
    float lo = std::max(0.0f, (local - 1) * step), hi = std::min(1.0f, (local + 2) * step);
    float start = u;
    for (int i = 0; i < 4; ++i) {
        Vec3 offset = c.Position(u) - p;
        Vec3 velocity = c.Velocity(u);
        // The root sought is where the offset is square to the velocity; this is the derivative of
        // their dot product. At zero or below, the step would head away from a nearest point or
        // divide by zero.
        float slope = Vec3::Dot(velocity, velocity) + Vec3::Dot(offset, c.Acceleration(u));
        if (slope <= 0) break;
        u = std::clamp(u - Vec3::Dot(offset, velocity) / slope, lo, hi);
    }
    // Four steps need not converge, so the first guess stays when it is closer.
    if ((c.Position(u) - p).SqrLength() > (c.Position(start) - p).SqrLength()) u = start;
    return Evaluate(segment, u);
}

} // namespace Engine
