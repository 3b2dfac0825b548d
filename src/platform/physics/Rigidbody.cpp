/*
 * Holds a body's settings and hands changes, velocities and pushes to the PhysicsScene of its
 * world. Awake finds the PhysicsWorld and must run before OnEnable or OnDisable, which use it
 * unchecked. Until then velocities are kept in the pending fields.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/internal/PhysicsScene.h"

namespace Engine {

void Rigidbody::SetMass(float mass) {
    mass_ = mass;
    SettingsChanged();
}

void Rigidbody::SetDrag(float drag) {
    drag_ = drag;
    SettingsChanged();
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = drag;
    SettingsChanged();
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    SettingsChanged();
}

void Rigidbody::SetKinematic(bool kinematic) {
    // Setting the same value again reports no change to the scene.
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    SettingsChanged();
}

void Rigidbody::SetConstraints(uint32_t constraints) {
    constraints_ = constraints;
    SettingsChanged();
}

Vec3 Rigidbody::velocity() const {
    // The flag picks the velocity: false for linear, true for angular.
    return physics_ ? physics_->scene().Velocity(*this, false) : pendingVelocity_;
}

void Rigidbody::SetVelocity(Vec3 velocity) {
    if (physics_)
        physics_->scene().SetVelocity(*this, velocity, false);
    else
        pendingVelocity_ = velocity;
}

Vec3 Rigidbody::angularVelocity() const {
    return physics_ ? physics_->scene().Velocity(*this, true) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 velocity) {
    if (physics_)
        physics_->scene().SetVelocity(*this, velocity, true);
    else
        pendingAngularVelocity_ = velocity;
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    // Unlike a velocity, a push made before Awake is dropped, not kept for later.
    if (physics_) physics_->scene().AddForce(*this, force, mode);
}

void Rigidbody::Awake() {
    physics_ = &world().System<PhysicsWorld>();
}

void Rigidbody::OnEnable() {
    physics_->scene().Add(*this);
}

void Rigidbody::OnDisable() {
    physics_->scene().Remove(*this);
}

void Rigidbody::SettingsChanged() {
    // Without a record the new value simply waits in its field. The test also lets the setters run
    // before Awake, while physics_ is still null.
    if (record_) physics_->scene().Changed(*this);
}

} // namespace Engine
