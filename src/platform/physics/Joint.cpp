/*
 * Registers a joint with the physics scene while it is enabled. Setters store their value first
 * and then notify the scene, but only if record_ is set.
 */
#include "platform/physics/Joint.h"

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/internal/PhysicsScene.h"

namespace Engine {

void Joint::SetConnectedBody(Rigidbody* body) {
    connectedBody_ = WeakRef(body);
    SettingsChanged();
}

void Joint::SetAnchor(Vec3 anchor) {
    anchor_ = anchor;
    SettingsChanged();
}

void Joint::SetAxis(Vec3 axis) {
    axis_ = axis;
    SettingsChanged();
}

void Joint::SetSolverIterations(int iterations) {
    // Negative counts become 0, the default.
    solverIterations_ = iterations > 0 ? iterations : 0;
    // Bypasses SettingsChanged, which would rebuild the joint and lose its rest pose.
    if (record_) physics_->scene().SetSolverIterations(*this);
}

void Joint::Awake() {
    physics_ = &world().System<PhysicsWorld>();
}

void Joint::OnEnable() {
    physics_->scene().Add(*this);
}

void Joint::OnDisable() {
    physics_->scene().Remove(*this);
}

void Joint::SettingsChanged() {
    if (record_) physics_->scene().Changed(*this);
}

} // namespace Engine
