#pragma once

#include "platform/core/FieldCodec.h"
#include "platform/physics/Collider.h"

namespace Engine {

// A ball around `center` in the object's local space; the largest axis of the scale scales it.
class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}

    static void Describe(FieldList<SphereCollider>& f) {
        f.Add("isTrigger", &SphereCollider::isTrigger_)
            .Add("center", &SphereCollider::center_)
            .Add("radius", &SphereCollider::radius_);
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

private:
    Vec3 center_;
    float radius_ = 0.5f;
};

} // namespace Engine
