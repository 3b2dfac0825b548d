/*
 * Keeps an object's recent positions in a ring, where first_ is the slot of the oldest point and
 * count_ the number held. LateUpdate drops expired points from the front, then passes the current
 * position to Record if the object has moved far enough. Readers use GetPoint, which maps age
 * order to slots.
 */
#include "platform/render/TrailRenderer.h"

#include "platform/core/World.h"

#include <algorithm>

namespace Engine {

void TrailRenderer::Describe(FieldList<TrailRenderer>& f) {
    DescribeRenderer(f);
    f.Add("time", &TrailRenderer::time)
        .Add("startWidth", &TrailRenderer::startWidth)
        .Add("endWidth", &TrailRenderer::endWidth)
        .Add("startColor", &TrailRenderer::startColor)
        .Add("endColor", &TrailRenderer::endColor)
        .Add("minVertexDistance", &TrailRenderer::minVertexDistance)
        .AddInRange("maxPoints", &TrailRenderer::maxPoints, kMinPoints, kMaxPoints)
        .Add("emitting", &TrailRenderer::emitting);
}

void TrailRenderer::Clear() {
    first_ = 0;
    count_ = 0;
}

// Expects 0 <= index < count_; with first_ 126 in a ring of 128, index 3 reads slot 1.
const TrailPoint& TrailRenderer::GetPoint(int index) const {
    return ring_[static_cast<size_t>((first_ + index) % static_cast<int>(ring_.size()))];
}

void TrailRenderer::Awake() {
    // Made while the scene loads, so the first point of the race allocates nothing.
    ring_.resize(static_cast<size_t>(std::clamp(maxPoints, kMinPoints, kMaxPoints)));
}

void TrailRenderer::Record(Vec3 position, double now) {
    if (!ringFixed_) {
        // A size set after waking still counts at the first point.
        size_t size = static_cast<size_t>(std::clamp(maxPoints, kMinPoints, kMaxPoints));
        if (ring_.size() != size) ring_.resize(size);
        // Stays set through Clear(), so later changes to maxPoints do nothing.
        ringFixed_ = true;
    }
    int size = static_cast<int>(ring_.size());
    if (count_ == size) {
        first_ = (first_ + 1) % size;
        --count_;
    }
    ring_[static_cast<size_t>((first_ + count_) % size)] = {position, now};
    ++count_;
}

void TrailRenderer::LateUpdate() {
    double now = world().time().time;
    // Points lie in time order, so the first fresh one ends the loop.
    while (count_ > 0 && now - GetPoint(0).time > time) {
        first_ = (first_ + 1) % static_cast<int>(ring_.size());
        --count_;
    }
    if (!emitting) return;
    Vec3 here = transform().position();
    // Testing for empty first keeps GetPoint from being asked for index -1.
    if (count_ == 0 || Vec3::Distance(here, GetPoint(count_ - 1).position) >= minVertexDistance)
        Record(here, now);
}

} // namespace Engine
