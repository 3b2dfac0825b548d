/*
 * Ties a collider's life cycle to the physics scene. Awake looks up the PhysicsWorld, OnEnable and
 * OnDisable add and remove the collider there, and setters report through ShapeChanged. Awake has
 * to run first, since OnEnable uses physics_ unchecked.
 */
#include "platform/physics/Collider.h"

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/internal/PhysicsScene.h"

namespace Engine {

void Collider::SetTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    // Starts at the collider's own object; a disabled body is passed over for one further up.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Rigidbody* body = t->object().GetComponent<Rigidbody>(); body && body->isActiveAndEnabled())
            return body;
    return nullptr;
}

Bounds Collider::bounds() const {
    if (!physics_) return Bounds{transform().position(), Vec3::Zero()};
    return physics_->scene().ColliderBounds(*this);
}

void Collider::Awake() {
    physics_ = &world().System<PhysicsWorld>();
}

void Collider::OnEnable() {
    physics_->scene().Add(*this);
}

void Collider::OnDisable() {
    physics_->scene().Remove(*this);
}

void Collider::ShapeChanged() {
    // The test also covers setters called before Awake, while physics_ is still null.
    if (record_) physics_->scene().Changed(*this);
}

} // namespace Engine
