#pragma once

#include "platform/core/FieldCodec.h"
#include "platform/physics/Collider.h"

namespace Engine {

// A box around `center` in the object's local space.
class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}

    static void Describe(FieldList<BoxCollider>& f) {
        f.Add("isTrigger", &BoxCollider::isTrigger_)
            .Add("center", &BoxCollider::center_)
            .Add("size", &BoxCollider::size_);
    }

    [[nodiscard]] Vec3 center() const { return center_; }
    void SetCenter(Vec3 center) {
        center_ = center;
        ShapeChanged();
    }
    [[nodiscard]] Vec3 size() const { return size_; }
    void SetSize(Vec3 size) {
        size_ = size;
        ShapeChanged();
    }

private:
    Vec3 center_;
    Vec3 size_ = Vec3::One(); // full edge lengths, local units
};

} // namespace Engine
