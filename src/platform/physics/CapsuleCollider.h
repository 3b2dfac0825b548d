#pragma once

#include "platform/core/FieldCodec.h"
#include "platform/physics/Collider.h"

namespace Engine {

// A capsule around `center` along one local axis; `height` counts both rounded ends, so a height
// below twice the radius leaves a ball.
class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}

    static void Describe(FieldList<CapsuleCollider>& f) {
        f.Add("isTrigger", &CapsuleCollider::isTrigger_)
            .Add("center", &CapsuleCollider::center_)
            .Add("radius", &CapsuleCollider::radius_)
            .Add("height", &CapsuleCollider::height_)
            .Add("direction", &CapsuleCollider::direction_);
    }

    [[nodiscard]] Vec3 center() const { return center_; }
    void SetCenter(Vec3 center) {
        center_ = center;
        ShapeChanged();
    }
    [[nodiscard]] float radius() const { return radius_; }
    void SetRadius(float radius) {
        radius_ = radius;
        ShapeChanged();
    }
    [[nodiscard]] float height() const { return height_; }
    void SetHeight(float height) {
        height_ = height;
        ShapeChanged();
    }
    [[nodiscard]] int direction() const { return direction_; }
    void SetDirection(int axis) {
        direction_ = axis;
        ShapeChanged();
    }

private:
    Vec3 center_;
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1; // the long axis: 0 x, 1 y, 2 z
};

} // namespace Engine
