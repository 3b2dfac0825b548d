#pragma once

#include "platform/render/Renderer.h"

#include <vector>

namespace Engine {

struct TrailPoint {
    Vec3 position;
    double time = 0; // game time it was recorded
};

// A ribbon behind a moving object. While enabled and emitting it records the object's world
// position after each frame's updates, once the object has moved `minVertexDistance` from the
// last point; points older than `time` seconds fall off. The points live in a ring of
// `maxPoints` entries made when the trail wakes and sized for good at the first point: when it is
// full the oldest point gives way. A disabled trail
// records nothing and is not drawn, but keeps its points until Clear().
class TrailRenderer : public Renderer {
public:
    // Ring sizes content may ask for; held to when a scene or template loads.
    static constexpr int kMinPoints = 2;
    static constexpr int kMaxPoints = 4096;

    float time = 0.5f;              // seconds a point stays
    float startWidth = 0.1f;        // at the newest point
    float endWidth = 0;             // at the oldest point
    Rgba startColor;                // at the newest point
    Rgba endColor{1, 1, 1, 0};      // at the oldest point
    float minVertexDistance = 0.1f; // world units
    int maxPoints = 128;            // ring size, read at the first point
    bool emitting = true;           // false: keeps fading but adds no points

    static void Describe(FieldList<TrailRenderer>& f);

    void Awake() override;
    void LateUpdate() override;

    void Clear();
    [[nodiscard]] int positionCount() const { return count_; }
    // Oldest first.
    [[nodiscard]] const TrailPoint& GetPoint(int index) const;
    [[nodiscard]] Vec3 GetPosition(int index) const { return GetPoint(index).position; }

private:
    void Record(Vec3 position, double now);

    std::vector<TrailPoint> ring_;
    bool ringFixed_ = false; // its size was read at the first point
    int first_ = 0;
    int count_ = 0;
};

} // namespace Engine
