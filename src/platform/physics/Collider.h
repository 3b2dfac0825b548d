#pragma once

#include "platform/core/Component.h"
#include "platform/core/Vec3.h"

namespace Engine {

class PhysicsWorld;
class Rigidbody;
namespace internal {
class PhysicsScene;
struct ColliderRecord;
} // namespace internal

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

// An axis-aligned box in world space.
struct Bounds {
    Vec3 center;
    Vec3 extents; // half the size on each axis

    [[nodiscard]] Vec3 min() const { return center - extents; }
    [[nodiscard]] Vec3 max() const { return center + extents; }
    [[nodiscard]] Vec3 size() const { return extents * 2.0f; }
    [[nodiscard]] bool Contains(Vec3 p) const {
        Vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
};

// A shape that takes part in physics while it is enabled on an active object: disabled, it has no
// hits and no contacts. A collider on a Rigidbody's object or below it moves with that body (the
// nearest enabled one up the tree); any other collider is static and follows its object whenever
// the game moves it. A trigger pushes nothing and reports entries instead, to its own object and to
// its body's. The object's layer is the collider's layer; its scale scales the shape.
//
// Setting changes take effect at the next physics step or query.
class Collider : public Component {
public:
    [[nodiscard]] bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    [[nodiscard]] Rigidbody* attachedRigidbody() const;
    // The world box around the shape as physics last placed it; empty at the object's position
    // while the collider is out of the world.
    [[nodiscard]] Bounds bounds() const;
    [[nodiscard]] ColliderShape shape() const { return shape_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit Collider(ColliderShape shape) : shape_(shape) {}
    // A setting of the shape changed; physics rebuilds it before its next use.
    void ShapeChanged();

    bool isTrigger_ = false;

private:
    friend class internal::PhysicsScene;

    ColliderShape shape_;
    PhysicsWorld* physics_ = nullptr;
    internal::ColliderRecord* record_ = nullptr;
};

} // namespace Engine
